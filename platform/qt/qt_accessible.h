#pragma once
// What assistive technology (Qt's AT-SPI bridge) reads of the gadget's own drawn controls.

namespace norvalume::platform::qt {

// Makes the progress bar read as one: role progress bar, its percentage as the value (0 to 100).
// Once, before any window is made.
void InstallAccessibility();

}  // namespace norvalume::platform::qt
