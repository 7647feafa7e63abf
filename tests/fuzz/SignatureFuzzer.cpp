// The signature file beside an unpacked installer, checked against the maker's keys. No input
// made here carries a signature by those keys, so none may pass.
#include "platform/CodeSignature.h"

#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const ScratchFolder scratch ("ferrowin-fuzz-signature");
    static const auto installer = [&]
    {
        auto f = scratch.get().getChildFile ("Ferrowin_setup");
        f.replaceWithText ("#!/bin/sh\necho installing\n");
        return f;
    }();

    if (! installer.getSiblingFile ("Ferrowin_setup.sig").replaceWithData (data, size))
        ScratchFolder::fail ("cannot write the signature file");

    if (CodeSignature::isValidlySigned (installer))
        ScratchFolder::fail ("a made-up signature passed");

    return 0;
}
