/*
 * Checks how typed fields become an outgoing mail and how the attachment block becomes packet
 * words. PrepareMail returns nothing without a recipient and otherwise fills an empty subject or
 * body; SendOutgoingMail is then tried with no domain client set and must return false.
 */
#include "source/gameiface/MailComposer.h"

#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MailComposer, SendFillsEmptyFieldsAndRefusesNoRecipient)
{
    MailAttachments gold;
    gold.mGold = 300;
    const struct
    {
        std::u16string recipient, subject, body;
        bool sent;
        std::u16string wantSubject, wantBody;
    } cases[] = {
        {u"", u"s", u"b", false, u"", u""},
        {u"Ann", u"", u"", true, u"(No Subject)", u" "},
        {u"Ann", u"Tribute", u"For the walls", true, u"Tribute", u"For the walls"},
        {u"Ann", u" ", u"\n", true, u" ", u"\n"},
    };
    for (const auto& c : cases)
    {
        const std::optional<OutgoingMail> mail = PrepareMail(c.recipient, c.subject, c.body, gold);
        ASSERT_EQ(mail.has_value(), c.sent) << std::string(c.body.begin(), c.body.end());
        if (!mail)
            continue;
        EXPECT_EQ(mail->mRecipient, c.recipient);
        EXPECT_EQ(mail->mSubject, c.wantSubject);
        EXPECT_EQ(mail->mBody, c.wantBody);
        EXPECT_EQ(mail->mAttachments, gold);
    }

    ScopedGlobal<CDomainNetIOClient*> savedClient(gCDomainNetIO);
    gCDomainNetIO = nullptr;
    EXPECT_FALSE(SendOutgoingMail(*PrepareMail(u"Ann", u"", u"", gold))) << "no domain connection";
}

TEST(MailComposer, TheBlockGoesOutByteForByte)
{
    MailAttachments block;
    block.mGold = -5;
    block.mStone = 70000;
    block.mCardType1 = 12;
    block.mCardCount1 = -2;
    // The padding gets a value too, so the comparison shows that it is carried along with the
    // counts and amounts.
    block.mPad1 = 0x1234;
    block.mCardType2 = 0x7FFFFFFF;
    block.mCardCount2 = 32767;
    const std::array<int32_t, 9> words = MailAttachmentWords(block);
    uint8_t bytes[36];
    // Splits each word low byte first: 70000, or 0x00011170, becomes 70 11 01 00. The comparison
    // with the block in memory therefore expects a little-endian machine.
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
    EXPECT_EQ(std::memcmp(bytes, &block, sizeof(block)), 0);
    EXPECT_EQ(MailAttachmentWords({}), (std::array<int32_t, 9>{}));
}
