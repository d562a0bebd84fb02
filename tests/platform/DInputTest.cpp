/*
 * Checks which module and version DirectInput8Create accepts, what it leaves in the out pointer,
 * and how the object counts its references.
 */
#include "platform/dinput/DInput.h"
#include "platform/win32/Win32System.h"

#include <gtest/gtest.h>

using namespace dinput;

TEST(DInput, CreatesOnlyForVersion8AndTheProgramModule)
{
    const win32::HINSTANCE module = win32::GetModuleHandle(nullptr);
    struct Case
    {
        win32::HINSTANCE mInstance;
        uint32_t mVersion;
        HRESULT mResult;
    };
    const Case cases[] = {
        {module, 0x0800, DI_OK},
        {module, 0x0700, DIERR_OLDDIRECTINPUTVERSION},
        {module, 0x0900, DIERR_BETADIRECTINPUTVERSION},
        {nullptr, 0x0800, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
    {
        // A non-null start value, so that a null after a refusal proves the call wrote it.
        IDirectInput8* object = reinterpret_cast<IDirectInput8*>(uintptr_t{1});
        EXPECT_EQ(DirectInput8Create(c.mInstance, c.mVersion, &object), c.mResult);
        if (c.mResult == DI_OK)
        {
            ASSERT_NE(object, nullptr);
            // The object arrives with one reference: AddRef makes 2, and the two releases give 1
            // and then 0.
            EXPECT_EQ(object->AddRef(), 2u);
            EXPECT_EQ(object->Release(), 1u);
            EXPECT_EQ(object->Release(), 0u);
        }
        else
        {
            EXPECT_EQ(object, nullptr);
        }
    }
    EXPECT_EQ(DirectInput8Create(module, 0x0800, nullptr), DIERR_INVALIDPARAM);
}
