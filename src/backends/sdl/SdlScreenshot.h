#pragma once

#include <string>

struct SDL_Surface;

namespace tw {

// Writes a surface as JPEG when the path ends in .jpg or .jpeg (any case; the developer
// screenshots end in ".JPEG"), as PNG otherwise. The folder must exist.
bool SaveSurfaceImage(SDL_Surface* surface, const std::string& path, std::string& error);
bool IsJpegPath(const std::string& path);

} // namespace tw
