#pragma once
// Skin pictures from image files on Windows: PNG through the Windows Imaging Component; BMP, GIF,
// JPEG, ICO and metafiles through the OLE picture loader, from the file's bytes (never from a path
// the loader would resolve itself: it would fetch URLs).
#include <windows.h>

#include <string>

#include "platform/win32/win32_gdi.h"

namespace norvalume::platform::win32 {

// A picture of an acceptable skin size, as a 32-bit bitmap, from an image file's bytes; empty for
// anything else. Transparent parts read as black. Metafiles and icons are drawn at 96 dpi.
Bitmap PictureFromImageBytes(const std::string& bytes);

// The bytes of the file at path, when it is an ordinary file of at most limit bytes.
bool ReadImageFile(const std::string& path, std::size_t limit, std::string& bytes);

// COM for this thread, for the picture loaders, while the owner lives.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace norvalume::platform::win32
