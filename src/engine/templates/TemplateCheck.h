#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// A template that cannot be created: its name, its file and why.
struct BrokenTemplate {
    std::string name;
    std::string file;   // Resources::TemplateFile(name)
    std::string reason; // without the "template 'NAME': " prefix of the loader's messages
};

// Checks, end to end as Template::Check does (parse, every class, setting, path, reference,
// binding and the resources the settings load), every template a game can create: the ones it
// creates by name (`created`, each of which must exist) and every file under
// Resources::Root()/templates, since a template reference can only name one of those. Run it
// after every component class has been registered. The templates checked stay in the cache,
// so the later creations do not parse them again. Returns the broken ones, in name order.
std::vector<BrokenTemplate> CheckTemplates(std::span<const std::string_view> created);

} // namespace tw
