/*
 * Limits a transfer and its redirects to https, stopping at the first refused option.
 */
#include "update/HttpsOnly.h"

#include "net/cURLWrapper.h"

bool allowHttpsOnly (cURLWrapper& wrapper)
{
    return wrapper.setOpt (CURLOPT_PROTOCOLS_STR, juce::String ("https"))
           && wrapper.setOpt (CURLOPT_REDIR_PROTOCOLS_STR, juce::String ("https"));
}
