/*
 * Encrypts and decrypts values for the current user with XChaCha20-Poly1305 under a key kept in a
 * file in a private folder. protect opens the folder, creating it when needed, then loads the key
 * or creates one. unprotect opens the folder without creating anything and only loads the key. A
 * new key is written to a temporary file and linked into place, so two racing instances end up
 * with the same key. Key objects wipe their bytes when destroyed.
 */
#include "platform/DataProtection.h"

#include "platform/FileDescriptor.h"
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

// missing leads protect to create a key, while refused stops both directions, so a key file that
// exists but is unusable is never replaced.
enum class KeyResult
{
    loaded,
    missing,
    refused
};

constexpr const char* keyFileName = "protection.key";

// Reads the key, refusing anything but a regular file of exactly the key's size that belongs to
// this user and that nobody else may read or write. Links are not followed.
KeyResult loadKey (const FileDescriptor& folder, Key& key)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO under the key's name; the S_ISREG test then
    // refuses it.
    FileDescriptor file (::openat (folder.get(), keyFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));

    if (! file.isOpen())
        return errno == ENOENT ? KeyResult::missing : KeyResult::refused;

    struct stat info;
    const bool ok = ::fstat (file.get(), &info) == 0
                    && S_ISREG (info.st_mode)
                    && info.st_uid == ::geteuid()
                    && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0
                    && info.st_size == (off_t) keySize
                    && file.readUpTo (key.bytes.data(), keySize) == (juce::int64) keySize;

    return ok ? KeyResult::loaded : KeyResult::refused;
}

bool makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    auto parent = folder.getParentDirectory();

    // Parents are made first, and the recursion stops at the root, whose parent is itself. EEXIST
    // is accepted when another process made the folder in between.
    if (parent != folder && ! makeFolder (parent))
        return false;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST;
}

// The key's folder, checked (see FileDescriptor::openOwnPrivateFolder); made first if asked.
FileDescriptor openKeyFolder (bool create)
{
    const auto folder = DataProtection::getKeyFile().getParentDirectory();

    if (create && ! makeFolder (folder))
        return {};

    return FileDescriptor::openOwnPrivateFolder (folder);
}

// A new file of this user only, under a fresh random name in the folder.
FileDescriptor createTemporaryFile (const FileDescriptor& folder, juce::String& name)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // The name is a 32-bit random value padded to 8 hex digits, so 0x1f gives
        // protection.key.0000001f. Only a name clash (EEXIST) leads to another of the 100 tries.
        name = juce::String (keyFileName) + "." + juce::String::toHexString ((juce::int64) randombytes_random()).paddedLeft ('0', 8);
        FileDescriptor file (::openat (folder.get(), name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (file.isOpen() || errno != EEXIST)
            return file;
    }

    return {};
}

// Writes a new key into a private temporary file and links it into place, so the key file
// appears whole or not at all, and a key made at the same time by another instance wins.
KeyResult createKey (const FileDescriptor& folder, Key& key)
{
    juce::String temporaryName;
    auto file = createTemporaryFile (folder, temporaryName);

    if (! file.isOpen())
        return KeyResult::refused;

    randombytes_buf (key.bytes.data(), keySize);

    // fchmod sets exactly 0600 whatever the umask left, and fsync makes the bytes durable before
    // the name appears.
    bool written = ::fchmod (file.get(), 0600) == 0
                   && file.writeAll (key.bytes.data(), keySize)
                   && ::fsync (file.get()) == 0;

    // The descriptor is closed even after a failed write, and an error on close also counts as not
    // written.
    written = file.close() && written;

    const bool linked = written && ::linkat (folder.get(), temporaryName.toRawUTF8(), folder.get(), keyFileName, 0) == 0;
    // errno is read here, before unlinkat can change it; EEXIST means another instance linked its
    // key first.
    const bool lostRace = written && ! linked && errno == EEXIST;
    ::unlinkat (folder.get(), temporaryName.toRawUTF8(), 0);

    if (linked)
        return KeyResult::loaded;

    // The winner's key replaces the random one in key, so both instances use the same key.
    if (lostRace)
        return loadKey (folder, key);

    return KeyResult::refused;
}
} // namespace

juce::File DataProtection::getKeyFile()
{
    return UserFolders::getDataFolder().getChildFile ("Ferrowin").getChildFile (keyFileName);
}

bool DataProtection::protect (const juce::MemoryBlock& clear, juce::MemoryBlock& result)
{
    result.reset();

    if (! initialiseSodium())
        return false;

    const auto folder = openKeyFolder (true);

    if (! folder.isOpen())
        return false;

    Key key;
    auto loaded = loadKey (folder, key);

    if (loaded == KeyResult::missing)
        loaded = createKey (folder, key);

    if (loaded != KeyResult::loaded)
        return false;

    // The layout is nonce, ciphertext and 16-byte tag, so 10 clear bytes give 24 + 10 + 16 = 50
    // bytes.
    juce::MemoryBlock out (nonceSize + clear.getSize() + tagSize);
    auto* nonce = static_cast<unsigned char*> (out.getData());
    randombytes_buf (nonce, nonceSize);

    unsigned long long cipherSize = 0;

    if (crypto_aead_xchacha20poly1305_ietf_encrypt (nonce + nonceSize, &cipherSize, static_cast<const unsigned char*> (clear.getData()), clear.getSize(), nullptr, 0, nullptr, nonce, key.bytes.data())
        != 0)
        return false;

    out.setSize (nonceSize + (size_t) cipherSize);
    // result is filled only on success, and every failure leaves it empty from the reset above.
    result.swapWith (out);
    return true;
}

bool DataProtection::unprotect (const juce::MemoryBlock& stored, juce::MemoryBlock& result)
{
    result.reset();

    // The smallest valid input is 24 + 16 = 40 bytes: a nonce and a tag around an empty message.
    if (stored.getSize() < nonceSize + tagSize || ! initialiseSodium())
        return false;

    const auto folder = openKeyFolder (false);
    Key key;

    if (! folder.isOpen() || loadKey (folder, key) != KeyResult::loaded)
        return false;

    auto* nonce = static_cast<const unsigned char*> (stored.getData());
    auto cipherSize = stored.getSize() - nonceSize;
    // The block is one byte larger than the clear text, so it has storage even when the clear text
    // is empty.
    juce::MemoryBlock clear (cipherSize - tagSize + 1);
    unsigned long long clearSize = 0;

    if (crypto_aead_xchacha20poly1305_ietf_decrypt (static_cast<unsigned char*> (clear.getData()), &clearSize, nullptr, nonce + nonceSize, cipherSize, nullptr, 0, nonce, key.bytes.data())
        != 0)
        return false;

    clear.setSize ((size_t) clearSize);
    result.swapWith (clear);
    return true;
}
