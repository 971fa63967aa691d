/*
 * Seals secrets under named slots with libsodium's XChaCha20-Poly1305 and keeps them in a folder,
 * or in memory when the folder path is empty. put fetches or creates the one key, encrypts with a
 * new nonce and hands the blob to writeBlob; get reads blob and key back and returns the text only
 * if authentication succeeds. Both storage modes share one blob layout: nonce, ciphertext, tag.
 * Slot names are checked before they become file names.
 */
#include "engine/ProtectedStore.h"

#include "engine/Log.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr std::size_t KEY_BYTES = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t NONCE_BYTES = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_BYTES = crypto_aead_xchacha20poly1305_ietf_ABYTES;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Written to a fresh file of mode 0600 and renamed into place, so a crash never leaves half a file.
bool writeFilePrivate(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // In the same folder as the target, so the rename stays on one filesystem and replaces the old
    // file in one step.
    const std::filesystem::path temp = path.string() + ".tmp";
    // The mode here applies only to a file being created; a leftover temp file is emptied and gets
    // its mode from fchmod below.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    std::size_t done = 0;
    std::error_code ec;
    auto failed = [&] {
        if (fd >= 0) ::close(fd);
        std::filesystem::remove(temp, ec);
        return false;
    };
    // write may take only part of the buffer or be interrupted by a signal, so the loop goes on
    // from done.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failed();
        done += static_cast<std::size_t>(n);
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (::fsync(fd) != 0) return failed();
    const int closed = ::close(fd);
    // Stops failed() from closing the same descriptor twice.
    fd = -1;
    if (closed != 0) return failed();
    std::filesystem::rename(temp, path, ec);
    if (ec) return failed();
    return true;
}

} // namespace

ProtectedStore::ProtectedStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Accepts 1 to 64 ASCII letters, digits or underscores: without slashes or dots the slot cannot
// point outside the folder.
bool ProtectedStore::isValidSlot(std::string_view slot) {
    if (slot.empty() || slot.size() > 64) return false;
    for (char c : slot) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path ProtectedStore::blobPath(std::string_view slot) const {
    return folder_ / (std::string(slot) + ".sealed");
}

std::optional<std::vector<std::uint8_t>> ProtectedStore::loadKey() const {
    if (folder_.empty()) {
        if (memoryKey_.size() != KEY_BYTES) return std::nullopt;
        return memoryKey_;
    }
    auto key = readFile(folder_ / KEY_FILE);
    // A wrong length is treated as no key, since the cipher reads exactly KEY_BYTES.
    if (!key || key->size() != KEY_BYTES) return std::nullopt;
    return key;
}

std::optional<std::vector<std::uint8_t>> ProtectedStore::loadOrCreateKey() {
    if (auto key = loadKey()) return key;
    std::vector<std::uint8_t> key(KEY_BYTES);
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    if (folder_.empty()) {
        memoryKey_ = key;
        memoryBlobs_.clear();  // sealed with a key that is gone
        return key;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    if (!writeFilePrivate(folder_ / KEY_FILE, key)) {
        Log::warning("protected store: the device key could not be written");
        return std::nullopt;
    }
    return key;
}

bool ProtectedStore::put(std::string_view slot, std::string_view secret) {
    if (!sodiumReady() || !isValidSlot(slot)) return false;
    auto key = loadOrCreateKey();
    if (!key) return false;
    // Room for nonce, ciphertext and tag: a 5-byte secret takes 24 + 5 + 16 = 45 bytes.
    std::vector<std::uint8_t> blob(NONCE_BYTES + secret.size() + TAG_BYTES);
    // Fresh for each call, because a nonce used twice under one key would undermine the
    // encryption.
    randombytes_buf(blob.data(), NONCE_BYTES);
    unsigned long long length = 0;
    // The slot name goes in as associated data, authenticated but not stored in the blob, so a
    // blob copied to another slot fails to open.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        blob.data() + NONCE_BYTES, &length, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
        reinterpret_cast<const unsigned char*>(slot.data()), slot.size(), nullptr, blob.data(), key->data());
    sodium_memzero(key->data(), key->size());
    blob.resize(NONCE_BYTES + length);
    return writeBlob(slot, blob);
}

std::optional<std::string> ProtectedStore::get(std::string_view slot) const {
    if (!sodiumReady() || !isValidSlot(slot)) return std::nullopt;
    auto blob = readBlob(slot);
    // A shorter blob would make the size subtraction below wrap round; exactly 40 bytes is an
    // empty secret.
    if (!blob || blob->size() < NONCE_BYTES + TAG_BYTES) return std::nullopt;
    auto key = loadKey();
    if (!key) return std::nullopt;
    std::string secret(blob->size() - NONCE_BYTES - TAG_BYTES, '\0');
    unsigned long long length = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(secret.data()), &length, nullptr, blob->data() + NONCE_BYTES,
        blob->size() - NONCE_BYTES, reinterpret_cast<const unsigned char*>(slot.data()), slot.size(), blob->data(),
        key->data());
    sodium_memzero(key->data(), key->size());
    if (rc != 0) return std::nullopt;  // moved, altered or sealed under another key
    secret.resize(length);
    return secret;
}

// Removes only the blob; the key stays for the other slots. A slot that holds nothing is not an
// error.
void ProtectedStore::erase(std::string_view slot) {
    if (!isValidSlot(slot)) return;
    if (folder_.empty()) {
        memoryBlobs_.erase(std::string(slot));
        return;
    }
    std::error_code ec;
    std::filesystem::remove(blobPath(slot), ec);
}

std::optional<std::vector<std::uint8_t>> ProtectedStore::readBlob(std::string_view slot) const {
    if (!isValidSlot(slot)) return std::nullopt;
    if (folder_.empty()) {
        auto it = memoryBlobs_.find(std::string(slot));
        if (it == memoryBlobs_.end()) return std::nullopt;
        return it->second;
    }
    return readFile(blobPath(slot));
}

bool ProtectedStore::writeBlob(std::string_view slot, const std::vector<std::uint8_t>& blob) {
    if (!isValidSlot(slot)) return false;
    if (folder_.empty()) {
        memoryBlobs_[std::string(slot)] = blob;
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    return writeFilePrivate(blobPath(slot), blob);
}

} // namespace engine
