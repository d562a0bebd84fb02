/*
 * Runs message boxes through a table that pairs type flags with the button id that must come back,
 * then reads the log to check that title and text were written.
 */
#include "platform/win32/Win32MessageBox.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

// Headless (the tests' setting): nothing waits, the box is logged and its default button answers.
TEST(Win32MessageBox, HeadlessBoxIsLoggedAndAnswersItsDefaultButton)
{
    struct Case
    {
        UINT mType;
        int mAnswer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_TASKMODAL, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK},  // a default past the last button falls back to the first
    };
    for (const Case& c : cases)
    {
        // Names the failing row by its flags in hex, since the table rows carry no description.
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.mType);
        EXPECT_EQ(MessageBox(nullptr, "text", "title", c.mType), c.mAnswer);
    }

    MessageBox(nullptr, "Error initializing OpenGL Window.\n\nPlease check.", "SETUP ERROR", MB_OK);
    // Null text and null title must be accepted; this call also produces the box that the last
    // check looks for.
    MessageBox(nullptr, nullptr, nullptr, MB_OK);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("SETUP ERROR"), std::string::npos);
    EXPECT_NE(log.find("Error initializing OpenGL Window.\n\nPlease check."), std::string::npos);
    // The quotes are part of the search, so the text "Error initializing..." of the box before
    // cannot satisfy it.
    EXPECT_NE(log.find("\"Error\""), std::string::npos) << "a box without a title is titled Error";
}
