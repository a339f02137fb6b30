#include "backends/sdl/SdlScreenshot.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cctype>

namespace tw {

bool IsJpegPath(const std::string& path) {
    std::string ext;
    if (const auto dot = path.find_last_of('.');
        dot != std::string::npos && path.find('/', dot) == std::string::npos)
        ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "jpg" || ext == "jpeg";
}

bool SaveSurfaceImage(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (!surface) {
        error = "nothing to save";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The browser build has no image writer: the page takes its screenshots itself.
    error = "cannot write " + path + ": screenshots are not saved in the browser";
    return false;
#else
    const int rc =
        IsJpegPath(path) ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
#endif
}

} // namespace tw
