#pragma once

class cURLWrapper;

// Holds a transfer to https, also on every redirect: any other scheme fails it with libcurl's
// "Unsupported protocol". False, with the wrapper's lastError set, when libcurl refuses.
bool allowHttpsOnly (cURLWrapper& wrapper);
