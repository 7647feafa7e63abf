#include "platform/DataProtection.h"

#include "platform/UserFolders.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

struct Key
{
    Key() = default;
    ~Key() { sodium_memzero (bytes.data(), bytes.size()); }

    std::array<unsigned char, keySize> bytes {};

    JUCE_DECLARE_NON_COPYABLE (Key)
};

bool initialiseSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Repeats a read or write until all of size bytes are through.
template <typename Byte, typename Transfer>
bool transferFully (Byte* data, size_t size, Transfer transfer)
{
    while (size > 0)
    {
        auto n = transfer (data, size);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        data += n;
        size -= (size_t) n;
    }

    return true;
}

bool readFully (int fd, unsigned char* data, size_t size)
{
    return transferFully (data, size, [fd] (unsigned char* d, size_t n)
                          { return ::read (fd, d, n); });
}

bool writeFully (int fd, const unsigned char* data, size_t size)
{
    return transferFully (data, size, [fd] (const unsigned char* d, size_t n)
                          { return ::write (fd, d, n); });
}

enum class KeyResult
{
    loaded,
    missing,
    refused
};

// Reads the key, refusing anything but a regular file of exactly the key's size that belongs to
// this user and that nobody else may read or write. Links are not followed.
KeyResult loadKey (const juce::File& file, Key& key)
{
    int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

    if (fd < 0)
        return errno == ENOENT ? KeyResult::missing : KeyResult::refused;

    struct stat info;
    bool ok = ::fstat (fd, &info) == 0
              && S_ISREG (info.st_mode)
              && info.st_uid == ::geteuid()
              && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0
              && info.st_size == (off_t) keySize
              && readFully (fd, key.bytes.data(), keySize);

    ::close (fd);
    return ok ? KeyResult::loaded : KeyResult::refused;
}

bool makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    auto parent = folder.getParentDirectory();

    if (parent != folder && ! makeFolder (parent))
        return false;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST;
}

// Writes a new key into a private temporary file and links it into place, so the key file
// appears whole or not at all, and a key made at the same time by another instance wins.
KeyResult createKey (const juce::File& file, Key& key)
{
    if (! makeFolder (file.getParentDirectory()))
        return KeyResult::refused;

    auto pattern = file.getSiblingFile (file.getFileName() + ".XXXXXX").getFullPathName();
    juce::HeapBlock<char> temporaryName (pattern.getNumBytesAsUTF8() + 1, true);
    pattern.copyToUTF8 (temporaryName.get(), pattern.getNumBytesAsUTF8() + 1);

    auto previousMask = ::umask (077);
    int fd = ::mkostemp (temporaryName.get(), O_CLOEXEC);
    ::umask (previousMask);

    if (fd < 0)
        return KeyResult::refused;

    randombytes_buf (key.bytes.data(), keySize);

    bool written = ::fchmod (fd, 0600) == 0
                   && writeFully (fd, key.bytes.data(), keySize)
                   && ::fsync (fd) == 0;

    written = (::close (fd) == 0) && written;

    bool linked = written && ::link (temporaryName.get(), file.getFullPathName().toRawUTF8()) == 0;
    bool lostRace = written && ! linked && errno == EEXIST;
    ::unlink (temporaryName.get());

    if (linked)
        return KeyResult::loaded;

    if (lostRace)
        return loadKey (file, key);

    return KeyResult::refused;
}
} // namespace

juce::File DataProtection::getKeyFile()
{
    return UserFolders::getDataFolder().getChildFile ("Ferrowin").getChildFile ("protection.key");
}

bool DataProtection::protect (const juce::MemoryBlock& clear, juce::MemoryBlock& result)
{
    result.reset();

    if (! initialiseSodium())
        return false;

    Key key;
    auto file = getKeyFile();
    auto loaded = loadKey (file, key);

    if (loaded == KeyResult::missing)
        loaded = createKey (file, key);

    if (loaded != KeyResult::loaded)
        return false;

    juce::MemoryBlock out (nonceSize + clear.getSize() + tagSize);
    auto* nonce = static_cast<unsigned char*> (out.getData());
    randombytes_buf (nonce, nonceSize);

    unsigned long long cipherSize = 0;

    if (crypto_aead_xchacha20poly1305_ietf_encrypt (nonce + nonceSize, &cipherSize, static_cast<const unsigned char*> (clear.getData()), clear.getSize(), nullptr, 0, nullptr, nonce, key.bytes.data())
        != 0)
        return false;

    out.setSize (nonceSize + (size_t) cipherSize);
    result.swapWith (out);
    return true;
}

bool DataProtection::unprotect (const juce::MemoryBlock& stored, juce::MemoryBlock& result)
{
    result.reset();

    if (stored.getSize() < nonceSize + tagSize || ! initialiseSodium())
        return false;

    Key key;

    if (loadKey (getKeyFile(), key) != KeyResult::loaded)
        return false;

    auto* nonce = static_cast<const unsigned char*> (stored.getData());
    auto cipherSize = stored.getSize() - nonceSize;
    juce::MemoryBlock clear (cipherSize - tagSize + 1);
    unsigned long long clearSize = 0;

    if (crypto_aead_xchacha20poly1305_ietf_decrypt (static_cast<unsigned char*> (clear.getData()), &clearSize, nullptr, nonce + nonceSize, cipherSize, nullptr, 0, nonce, key.bytes.data())
        != 0)
        return false;

    clear.setSize ((size_t) clearSize);
    result.swapWith (clear);
    return true;
}
