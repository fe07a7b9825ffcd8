#pragma once

namespace r50 {

class GraphicsRegistry;

// Fills image group 0 with the window toolkit's pictures: 208 slots, the aliases 10000 + k of
// slots 54 + k, the controls' images (in ColourIds, drawn again for every palette) and the
// message box icons and small markers (in gray levels, drawn once). The registry's results are
// not looked at.
void loadToolkitImages(GraphicsRegistry& registry);

}  // namespace r50
