#pragma once

#include <cstdint>

namespace tw::ui_role {

// The roles (Component::Roles) the UI system lays out and draws by. Each UI class declares
// its own in DeclareRoles; a class derived from one of them has its roles too.
inline constexpr std::uint32_t GRAPHIC = 1u << 0;       // Graphic: draws, may catch touches
inline constexpr std::uint32_t TEXT = 1u << 1;          // Text: may size its rectangle to fit
inline constexpr std::uint32_t MASK = 1u << 2;          // RectMask: clips what lies below
inline constexpr std::uint32_t GROUP = 1u << 3;         // CanvasGroup: alpha and touches below
inline constexpr std::uint32_t CANVAS = 1u << 4;        // Canvas: a layer of the UI
inline constexpr std::uint32_t MESH_MODIFIER = 1u << 5; // MeshModifier: colours graphics' vertices
inline constexpr std::uint32_t SCALER = 1u << 6;        // CanvasScaler: canvas units to pixels

} // namespace tw::ui_role
