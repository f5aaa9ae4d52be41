/*
 * Reads the host executable's embedded resources without running it. The fixture maps the file as
 * data, and resource() copies one resource's bytes into a string. The tests parse the group-icon
 * directory through the packed structs, search the manifest text for required settings, and query
 * the version block through the version API.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host_process.h"

namespace {

#pragma pack(push, 2)
// Packing to 2 matches the group-icon layout in the file: 14 bytes per entry and 6 for the header.
// With default packing, padding before bytesInResource would make each entry 16 bytes.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

std::wstring hostExecutable()
{
    return HostProcess::binDirectory() + L"\\velantis.exe";
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mapped as a data file and image resource, so none of the executable's code runs and only
        // its resources are read.
        module = LoadLibraryExW(hostExecutable().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }

    std::string resource(LPCWSTR type, LPCWSTR name)
    {
        // FindResourceW takes the name before the type, the reverse of this method's parameters. A
        // missing resource yields an empty string, which the callers' size checks then reject.
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        // The bytes are copied into the returned string, so they stay usable after TearDown
        // unloads the module.
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

TEST_F(ResourcesTest, Icon101HasSixSizesIn32BitColour)
{
    const std::string group = resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(101));
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    ASSERT_EQ(header->count, 6);
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data() + sizeof(GroupIconHeader));
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    for (int i = 0; i < 6; ++i) {
        // In the icon format a width byte of 0 stands for 256, since 256 does not fit in a BYTE.
        EXPECT_EQ(entries[i].width == 0 ? 256 : entries[i].width, sizes[i]);
        EXPECT_EQ(entries[i].bitCount, 32);
        HICON icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, sizes[i], sizes[i], LR_DEFAULTCOLOR));
        EXPECT_NE(icon, nullptr) << sizes[i];
        if (icon) {
            ICONINFO info{};
            // GetIconInfo hands back its own colour and mask bitmaps, which the caller must
            // delete, as done below.
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap{};
            GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
            EXPECT_EQ(bitmap.bmWidth, sizes[i]);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
    }
}

TEST_F(ResourcesTest, ManifestAsksForAsInvokerPerMonitorV2AndWindows10)
{
    const std::string manifest = resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    // Plain substring search on the raw manifest bytes, so the quotes and the angle brackets are
    // part of each pattern.
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST(VersionBlockTest, CarriesTheVersionAndTheProductNames)
{
    const std::wstring path = hostExecutable();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"FileVersion", L"2.0.7+27"},          {L"ProductVersion", L"2.0.7+27"},
        {L"CompanyName", L"com.velantis"},      {L"FileDescription", L"velantis"},
        {L"InternalName", L"velantis"},         {L"ProductName", L"velantis"},
        {L"OriginalFilename", L"velantis.exe"},
    };
    for (const Case& c : cases) {
        // Strings are looked up only under this one language and code page block. A version
        // resource that uses another block fails the ASSERT.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + c.name;
        wchar_t* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << std::string(query.begin(), query.end());
        EXPECT_EQ(std::wstring(value), c.value);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(27, 7));
}

} // namespace
