#include <gtest/gtest.h>

#include <objbase.h>

int wmain(int argc, wchar_t** argv)
{
    // The host's own apartment; the screenshot's PNG encoder needs COM too.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
