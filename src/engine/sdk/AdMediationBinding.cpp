/*
 * Stands in for an ad SDK by recording each request with its arguments and answer, and by passing
 * reports back to the game. Requests go through one recording helper that both logs and stores
 * them. In the other direction, a report name is matched against a fixed table, the object named
 * at initialisation is looked up in the scene, and its components that implement the report
 * interface are called. Initialisation must therefore come before the first report, and a
 * placement must be created before it can be marked as loaded.
 */
#include "engine/sdk/AdMediationBinding.h"

#include <array>
#include <utility>

#include "engine/scene/Engine.h"
#include "engine/sdk/IAdMediationReports.h"
#include "engine/system/Log.h"

namespace tw {

namespace {

using ReportHandler = void (IAdMediationReports::*)(const std::string&);

// The only handlers a report may reach. Anything the SDK names beyond these is ignored, so a
// report can never call an arbitrary method of the game.
constexpr std::array<std::pair<std::string_view, ReportHandler>, 2> REPORT_HANDLERS{{
    {"OnUserEarnedIncentive", &IAdMediationReports::OnUserEarnedIncentive},
    {"OnResumeAfterAd", &IAdMediationReports::OnResumeAfterAd},
}};

// Depth first, testing an object before its children, so the first match in tree order wins: with
// roots A (holding a child X) and X, a search for X finds the one under A. An object being
// destroyed hides its whole subtree.
SceneObject* FindByName(SceneObject* object, std::string_view name) {
    if (object->IsDestroying()) return nullptr;
    if (object->Name() == name) return object;
    for (std::size_t i = 0; i < object->ChildCount(); ++i)
        if (SceneObject* found = FindByName(object->Child(i), name)) return found;
    return nullptr;
}

} // namespace

void AdMediationBinding::BindMethods() {
    auto c = Registry::Class<AdMediationBinding>("AdMediationBinding");
    c.Info().AddField(RecordedCallsField("calls", &AdMediationBinding::calls));
}

void AdMediationBinding::Record(RecordedCall call) {
    // The log line is built before the move below, which gives the contents of `call` away.
    Log::Info("[AdMediation] " + call.LogLine());
    calls.push_back(std::move(call));
}

void AdMediationBinding::Initialise(const std::string& objectName,
                                    const AdMediationConfiguration& configuration) {
    // Only the name is kept. DeliverReport looks the object up afresh for each report, so it may
    // be created or replaced after this call. A second call redirects later reports to the new
    // name.
    reportObject = objectName;
    Record({"initialise", {{"objectName", objectName}, {"configuration", configuration.ToJson()}}, nullptr});
}

std::string AdMediationBinding::Version() {
    std::string version(VERSION);
    Record({"version", Json::object(), version});
    return version;
}

void AdMediationBinding::CreatePlacement(const std::string& placement, PlacementSize size) {
    // Creating a placement twice leaves one entry in the set, though both calls are recorded.
    placements.insert(placement);
    Record({"createPlacement", {{"placement", placement}, {"size", std::string(ToString(size))}}, nullptr});
}

void AdMediationBinding::StartAutoReload(const std::string& placement) {
    Record({"startAutoReload", {{"placement", placement}}, nullptr});
}

void AdMediationBinding::SetAlignment(const std::string& placement, ScreenAlignment alignment) {
    Record({"setAlignment",
            {{"placement", placement}, {"alignment", std::string(ToString(alignment))}},
            nullptr});
}

void AdMediationBinding::AddToView(const std::string& placement) {
    Record({"addToView", {{"placement", placement}}, nullptr});
}

void AdMediationBinding::RemoveFromView(const std::string& placement) {
    Record({"removeFromView", {{"placement", placement}}, nullptr});
}

void AdMediationBinding::Reconfigure(const AdMediationConfiguration& configuration) {
    Record({"reconfigure", {{"configuration", configuration.ToJson()}}, nullptr});
}

bool AdMediationBinding::HasAd(const std::string& placement) {
    // Asking does not use up the ad: the entry stays, and later calls answer true as well.
    const bool ready = loaded.contains(placement);
    Record({"hasAd", {{"placement", placement}}, ready});
    return ready;
}

void AdMediationBinding::Show(const std::string& placement) {
    Record({"show", {{"placement", placement}}, nullptr});
}

void AdMediationBinding::MarkAdLoaded(const std::string& placement) {
    if (placements.contains(placement)) loaded.insert(placement);
}

bool AdMediationBinding::DeliverReport(std::string_view handlerName, const std::string& placementName) {
    // Stays null unless the name matches a table entry exactly, which is how unknown reports are
    // told apart.
    ReportHandler handler = nullptr;
    for (const auto& [name, method] : REPORT_HANDLERS)
        if (name == handlerName) handler = method;
    if (!handler) {
        Log::Warning("[AdMediation] report '" + std::string(handlerName) +
                     "' is not a report handler; ignored");
        return false;
    }
    // The owner is checked here because the engine, and through it the scene roots, is reached by
    // way of it below.
    if (reportObject.empty() || !Owner()) {
        Log::Warning("[AdMediation] report '" + std::string(handlerName) + "' before initialise; ignored");
        return false;
    }
    Engine& engine = Owner()->GetEngine();
    SceneObject* target = nullptr;
    // Roots are searched in order, and the loop stops as soon as one of them yields a target.
    for (std::size_t i = 0; i < engine.RootCount() && !target; ++i)
        target = FindByName(engine.Root(i), reportObject);
    if (!target) {
        Log::Warning("[AdMediation] report '" + std::string(handlerName) + "': no object named '" +
                     reportObject + "'; ignored");
        return false;
    }
    // Collect first: a receiver may change the object's components while it handles the report.
    std::vector<Ref<IAdMediationReports>> receivers;
    for (std::size_t i = 0; i < target->ComponentCount(); ++i)
        if (auto* r = dynamic_cast<IAdMediationReports*>(target->ComponentAt(i))) receivers.emplace_back(r);
    bool delivered = false;
    for (const auto& receiver : receivers) {
        // An earlier receiver may have caused this one to be destroyed; its reference then gives
        // null and it is skipped. Only calls really made count as delivery, so a target without
        // receivers ends in the warning below and false.
        if (IAdMediationReports* r = receiver.Get()) {
            (r->*handler)(placementName);
            delivered = true;
        }
    }
    if (!delivered)
        Log::Warning("[AdMediation] report '" + std::string(handlerName) + "': '" + reportObject +
                     "' takes no reports; ignored");
    return delivered;
}

} // namespace tw
