// model/win32_holders.h - small owners of Win32 handles that live inside one
// function, so that every path out of it releases them.
#pragma once

#include <windows.h>

template <typename T>
struct ScopedGdiObject {
    T handle;
    explicit ScopedGdiObject(T object = nullptr) : handle(object) {}
    ~ScopedGdiObject() { if (handle) DeleteObject(handle); }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    // Hands the object to the caller, who then deletes it.
    T Release() { T object = handle; handle = nullptr; return object; }
};

struct ScopedScreenDC {
    HDC dc;
    ScopedScreenDC() : dc(GetDC(nullptr)) {}
    ~ScopedScreenDC() { if (dc) ReleaseDC(nullptr, dc); }
    ScopedScreenDC(const ScopedScreenDC&) = delete;
    ScopedScreenDC& operator=(const ScopedScreenDC&) = delete;
};

// The device context of a window, for reading what it shows.
struct ScopedWindowDC {
    HWND window;
    HDC dc;
    explicit ScopedWindowDC(HWND owner) : window(owner), dc(GetDC(owner)) {}
    ~ScopedWindowDC() { if (dc) ReleaseDC(window, dc); }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
};

struct ScopedMemoryDC {
    HDC dc;
    explicit ScopedMemoryDC(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
    ~ScopedMemoryDC() { if (dc) DeleteDC(dc); }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
};

// Selects an object into a device context and puts the previous one back.
struct ScopedSelectObject {
    HDC dc;
    HGDIOBJ previous;
    ScopedSelectObject(HDC context, HGDIOBJ object) : dc(context), previous(SelectObject(context, object)) {}
    ~ScopedSelectObject() { if (previous && previous != HGDI_ERROR) SelectObject(dc, previous); }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
};

struct ScopedFile {
    HANDLE handle;
    explicit ScopedFile(HANDLE file) : handle(file) {}
    ~ScopedFile() { if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
};

// A program or library loaded as data (LoadLibraryEx), freed on every path out.
struct ScopedModule {
    HMODULE module;
    explicit ScopedModule(HMODULE loaded) : module(loaded) {}
    ~ScopedModule() { if (module) FreeLibrary(module); }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
};

// A block from the process heap; null when the allocation failed.
struct ScopedHeapBlock {
    void* block;
    explicit ScopedHeapBlock(SIZE_T bytes) : block(HeapAlloc(GetProcessHeap(), 0, bytes)) {}
    ~ScopedHeapBlock() { if (block) HeapFree(GetProcessHeap(), 0, block); }
    ScopedHeapBlock(const ScopedHeapBlock&) = delete;
    ScopedHeapBlock& operator=(const ScopedHeapBlock&) = delete;
    unsigned char* bytes() const { return static_cast<unsigned char*>(block); }
};

// A block of the local heap that a system function allocated (LocalAlloc).
struct ScopedLocalMemory {
    HLOCAL block;
    explicit ScopedLocalMemory(HLOCAL memory = nullptr) : block(memory) {}
    ~ScopedLocalMemory() { if (block) LocalFree(block); }
    ScopedLocalMemory(const ScopedLocalMemory&) = delete;
    ScopedLocalMemory& operator=(const ScopedLocalMemory&) = delete;
};
