#pragma once
// The screen: the size of the whole desktop the window system shows, in
// twips, every screen of it together. No window is any use beyond it.

namespace plat {

class Screen {
public:
    static float Width();
    static float Height();
};

}  // namespace plat
