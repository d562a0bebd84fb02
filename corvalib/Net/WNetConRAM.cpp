/*
 * Delivers by calling the partner's Receive directly, so a message is handled before Send returns.
 * The two ends point at each other, and Unpair clears both links.
 */
#include "corvalib/Net/WNetConRAM.h"

WNetConRAM::~WNetConRAM()
{
    Unpair();
}

void WNetConRAM::Pair(WNetConRAM& first, WNetConRAM& second)
{
    first.Unpair();
    second.Unpair();
    // A connection paired with itself would receive its own messages; it stays unpaired.
    if (&first == &second)
        return;
    first.mPartner = &second;
    second.mPartner = &first;
}

void WNetConRAM::Unpair()
{
    if (mPartner && mPartner->mPartner == this)
        mPartner->mPartner = nullptr;
    mPartner = nullptr;
}

void WNetConRAM::Send(WNetMessage& message, int32_t channel)
{
    if (mPartner)
        mPartner->Receive(message, channel);
    // Clears the message when there is no partner, too.
    message.Clear();
}

void WNetConRAM::SendSecure(WNetMessage& message, const WNetKey& key, int32_t channel)
{
    ApplySecureHook(message, key);
    Send(message, channel);
}

void WNetConRAM::Disconnect()
{
    Unpair();
}

void WNetConRAM::DisconnectNow()
{
    Unpair();
}
