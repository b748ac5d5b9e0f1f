/*
 * Turns the bytes of an image file into a 32-bit bitmap on black. The size the bytes declare is
 * checked before any decoding; a PNG signature then leads to the Windows Imaging Component and
 * everything else to the OLE picture loader. Both paths check the decoded size again and write
 * into a section from BlackSection, and an empty Bitmap means failure. The PNG path creates a COM
 * object, so COM must be initialised on the calling thread, which ComApartment does for its
 * lifetime.
 */
#include "platform/win32/win32_pictures.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <wincodec.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/forms/form_rules.h"
#include "platform/win32/win32_com.h"
#include "system/file_system.h"

namespace norvalume::platform::win32 {
namespace {

struct FreeGlobal {
  void operator()(HGLOBAL h) const { GlobalFree(h); }
};

bool StartsWith(const std::string& bytes, std::string_view magic) {
  // The length test comes first, so memcmp never reads past a short input.
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// A top-down 32-bit section of width × height, black, and its pixels.
Bitmap BlackSection(int width, int height, void*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first, the order in which CopyPixels delivers rows.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  bits = nullptr;
  // The section owns the memory that bits points to, so the pointer is good only while the section
  // lives.
  Bitmap section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (section && bits != nullptr)
    std::memset(bits, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return section;
}

Bitmap FromPng(const std::string& bytes) {
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICBitmapSource> converted;
  UINT width = 0, height = 0;
  // Each step uses the object from the one before, and the first failure ends the chain. The
  // stream reads bytes in place without a copy, which works because the pixels are copied out
  // before this function returns.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, factory.OutVoid())) ||
      FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) ||
      !forms::IsAcceptableSkinSize(width, height) ||
      // Premultiplied: a clear pixel becomes black, as over a black ground.
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Out()))) {
    return {};
  }
  void* bits = nullptr;
  Bitmap section = BlackSection(static_cast<int>(width), static_cast<int>(height), bits);
  // Rows of 4-byte pixels need no padding, so the stride is simply width × 4.
  if (!section || FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                               static_cast<BYTE*>(bits)))) {
    return {};
  }
  return section;
}

Bitmap FromOlePicture(const std::string& bytes) {
  // CreateStreamOnHGlobal needs a movable block. It is passed FALSE below, so the block stays
  // owned here; being declared before the stream, it is freed after it.
  Owned<HGLOBAL, FreeGlobal> global(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!global) return {};
  void* target = GlobalLock(global.Get());
  if (target == nullptr) return {};
  std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(global.Get());
  Com<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(global.Get(), FALSE, stream.Out()))) return {};
  Com<IPicture> picture;
  if (FAILED(OleLoadPicture(stream.Get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                            picture.OutVoid()))) {
    return {};
  }
  SHORT type = PICTYPE_NONE;
  picture->get_Type(&type);
  int width = 0, height = 0;
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  picture->get_Width(&hmWidth);
  picture->get_Height(&hmHeight);
  OLE_HANDLE handle = 0;
  // The handle still belongs to the picture, so it is only measured and not put into an owner.
  if (type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle))) {
    BITMAP info{};
    GetObjectW(reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(handle)), sizeof info, &info);
    width = info.bmWidth;
    height = info.bmHeight;
  } else if (type == PICTYPE_ICON && SUCCEEDED(picture->get_Handle(&handle))) {
    ICONINFO icon{};
    if (GetIconInfo(reinterpret_cast<HICON>(static_cast<INT_PTR>(handle)), &icon)) {
      // GetIconInfo makes new bitmaps that the caller must delete, hence the owners.
      const Bitmap colour(icon.hbmColor), mask(icon.hbmMask);
      BITMAP info{};
      GetObjectW(colour ? colour.Get() : mask.Get(), sizeof info, &info);
      width = info.bmWidth;
      // A 32 × 64 mask without a colour bitmap is therefore a 32 × 32 icon.
      height = colour ? info.bmHeight : info.bmHeight / 2;  // a mask alone holds two halves
    }
  } else {
    // Metafiles have a size in 0.01 mm: the pixels of a 96-dpi skin.
    width = MulDiv(hmWidth, 96, 2540);
    height = MulDiv(hmHeight, 96, 2540);
  }
  if (!forms::IsAcceptableSkinSize(width, height)) return {};
  void* bits = nullptr;
  Bitmap section = BlackSection(width, height, bits);
  if (!section) return {};
  const MemoryDC dc(CreateCompatibleDC(nullptr));
  const Selection selected(dc.Get(), section.Get());
  // The source starts at hmHeight and runs by -hmHeight because OLE pictures measure upwards from
  // the bottom; without this the image would be upside down.
  if (FAILED(picture->Render(dc.Get(), 0, 0, width, height, 0, hmHeight, hmWidth, -hmHeight,
                             nullptr))) {
    return {};
  }
  // GDI may batch its drawing, so it is flushed before others read the section's pixels.
  GdiFlush();
  return section;
}

}  // namespace

Bitmap PictureFromImageBytes(const std::string& bytes) {
  if (!forms::DeclaresAcceptableSkinSize(bytes)) return {};  // before anything is decoded
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return FromPng(bytes);
  return FromOlePicture(bytes);
}

// Succeeds only if the full size reported at opening was read. After a failed read bytes may be
// partly filled and must not be used.
bool ReadImageFile(const std::string& path, std::size_t limit, std::string& bytes) {
  // The file system's own reader: an ordinary file only, failures logged there.
  const std::unique_ptr<system::ByteReader> reader =
      system::MakeSystemFileSystem()->OpenForReading(path);
  const std::optional<std::uint64_t> size = reader ? reader->Size() : std::nullopt;
  if (!size || *size > limit) return false;
  bytes.resize(static_cast<std::size_t>(*size));
  // A read may return less than was asked, so it goes on from where it stopped; an end or error
  // before the full size is a failure.
  for (std::size_t done = 0; done < bytes.size();) {
    const std::ptrdiff_t got = reader->Read(bytes.data() + done, bytes.size() - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

ComApartment::ComApartment() {
  // Fails if the thread already uses the other threading model; initialised_ then stays false and
  // the destructor leaves that setup alone.
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  initialised_ = SUCCEEDED(result);  // S_FALSE too: each success is paired with an uninitialise
}

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace norvalume::platform::win32
