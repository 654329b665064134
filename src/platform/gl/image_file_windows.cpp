/*
 * Writes RGBA images to PNG files and reads them back through the Windows Imaging Component. Both
 * directions get a factory for the calling thread first, then run a chain of COM calls in which
 * one HRESULT is carried along, so after a failure the remaining calls are skipped and the first
 * error code ends up in the message. The component works in BGRA here while RgbaImage holds RGBA,
 * so the red and blue bytes are swapped on the way out and on the way in.
 */
#include "platform/gl/image_file.hpp"

#include <windows.h>
#include <wincodec.h>

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/windows_ui/com_ptr.hpp"

namespace tesk::platform::gl {
namespace {

using windows_ui::ComPtr;

// Copies the path's UTF-8 bytes unchanged into a plain string for error messages, so characters
// outside the system's ANSI code page survive.
std::string shown(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The imaging factory of the calling thread, which needs a COM apartment; an apartment the
// thread already has is kept.
Result<ComPtr<IWICImagingFactory>> imaging_factory() {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IWICImagingFactory> factory;
    const HRESULT made =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory, factory.put_void());
    if (FAILED(made)) return fail(fmt::format("The imaging component is not available (error 0x{:08x}).", static_cast<unsigned long>(made)));
    return factory;
}

}  // namespace

Result<bool> write_png(const std::filesystem::path& path, const RgbaImage& image) {
    const auto failed = [&](HRESULT result) {
        return fail(fmt::format("The image {} could not be written: error 0x{:08x}", shown(path), static_cast<unsigned long>(result)));
    };
    auto factory = imaging_factory();
    if (!factory) return fail(factory.error());
    ComPtr<IWICStream> stream;
    HRESULT hr = (*factory)->CreateStream(stream.put());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.wstring().c_str(), GENERIC_WRITE);
    ComPtr<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = (*factory)->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    // Straight BGRA is what every PNG encoder takes.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // SetPixelFormat may succeed and still replace `format` with the nearest one the encoder
    // supports. The bytes below are laid out as BGRA, so any other answer has to count as a
    // failure.
    if (SUCCEEDED(hr) && format != GUID_WICPixelFormat32bppBGRA) hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    // Swaps in a copy because the caller's image is const. The bound `i + 3 < size` visits whole
    // pixels only: 8 bytes give i = 0 and 4, and an empty buffer gives no pass.
    std::vector<std::uint8_t> bgra(image.pixels);
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    // Rows are packed without padding, so a width of 3 gives 12 bytes per row.
    const UINT stride = static_cast<UINT>(image.width) * 4;
    if (SUCCEEDED(hr)) hr = frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(bgra.size()), bgra.data());
    // The frame has to be committed before the encoder; the file is complete only after both.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) return failed(hr);
    return true;
}

Result<RgbaImage> read_png(const std::filesystem::path& path) {
    auto factory = imaging_factory();
    if (!factory) return fail(factory.error());
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = (*factory)->CreateDecoderFromFilename(path.wstring().c_str(), nullptr, GENERIC_READ,
                                                       WICDecodeMetadataCacheOnDemand, decoder.put());
    if (FAILED(hr)) {
        return fail(fmt::format("The image {} could not be read: error 0x{:08x}", shown(path), static_cast<unsigned long>(hr)));
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    hr = decoder->GetFrame(0, frame.put());
    if (SUCCEEDED(hr)) hr = (*factory)->CreateFormatConverter(converter.put());
    // Straight (not premultiplied) BGRA, as the PNG holds it, turned into RGBA below.
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom);
    }
    UINT width = 0;
    UINT height = 0;
    // If an earlier step failed, both sizes stay 0, the buffer below stays empty and the copy is
    // skipped.
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // The cast comes first so that the product is computed in size_t rather than in 32-bit UINT. A
    // 2 by 3 image takes 24 bytes.
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    if (SUCCEEDED(hr)) hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()), image.pixels.data());
    if (FAILED(hr)) {
        return fail(fmt::format("The image {} could not be decoded: error 0x{:08x}", shown(path), static_cast<unsigned long>(hr)));
    }
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) std::swap(image.pixels[i], image.pixels[i + 2]);
    return image;
}

}  // namespace tesk::platform::gl
