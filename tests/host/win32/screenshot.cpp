/*
 * Copies the screen area under a window into a GDI bitmap, samples the colour at the middle of its
 * client area, and passes the bitmap to writePng, which encodes it as PNG through WIC. writePng
 * does not initialise COM itself, so it needs a thread on which the caller has already done so.
 */
#include "screenshot.h"

#include <wincodec.h>

namespace {

// Takes the pointer by reference so that it is also set to null. It does nothing for a null
// pointer.
template <typename T> void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

bool writePng(HBITMAP bitmap, const std::wstring& path)
{
    IWICImagingFactory* factory = nullptr;
    IWICBitmap* source = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    // The && chain stops at the first failing step and leaves the later interfaces null. The
    // releases below handle whatever part of the chain ran.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&factory))) &&
              SUCCEEDED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) &&
              SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->WriteSource(source, nullptr)) && SUCCEEDED(frame->Commit()) &&
              SUCCEEDED(encoder->Commit());
    // Released in reverse order of creation.
    release(frame);
    release(encoder);
    release(stream);
    release(source);
    release(factory);
    return ok;
}

} // namespace

bool Screenshot::save(HWND window, const std::wstring& pngPath, COLORREF& centre)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from the screen DC, so whatever covers the window on screen at that moment is
    // captured along with it.
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY) != FALSE;

    RECT client{};
    GetClientRect(window, &client);
    // The client-area centre is converted to screen coordinates, then offset by the window
    // rectangle's origin. This indexes the memory bitmap, whose (0,0) is the window's outer
    // top-left corner.
    POINT middle{(client.right - client.left) / 2, (client.bottom - client.top) / 2};
    ClientToScreen(window, &middle);
    centre = GetPixel(memory, middle.x - frame.left, middle.y - frame.top);

    // The original bitmap goes back into the DC before the DC is deleted, so the captured bitmap
    // is no longer selected when writePng reads it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const bool written = copied && writePng(bitmap, pngPath);
    DeleteObject(bitmap);
    return written;
}
