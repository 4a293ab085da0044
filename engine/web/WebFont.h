// A font in the web build: the page's canvas draws it, known to the engine by the page's number
// for that file and size. FontCache hands these out where the desktop has SDL2_ttf's fonts.
#pragma once

struct _TTF_Font {
    int id = 0;
};
using TTF_Font = _TTF_Font;
