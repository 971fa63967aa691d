#pragma once
// Secrets kept on the device in sealed form: each slot's blob is encrypted and authenticated with a
// device key (XChaCha20-Poly1305, the slot name as associated data), the key in its own file (mode 0600)
// apart from the preferences. A blob copied into another slot, a changed byte or a missing key reads as
// no secret. An empty folder keeps key and blobs in memory for the run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ProtectedStore {
public:
    static constexpr std::string_view KEY_FILE = "device.key";

    explicit ProtectedStore(std::filesystem::path folder);

    // Slot names are letters, digits and "_" (they name files); false for any other name or a write fault.
    bool put(std::string_view slot, std::string_view secret);
    std::optional<std::string> get(std::string_view slot) const;
    void erase(std::string_view slot);

    // The sealed blob of a slot as stored (tests and migration).
    std::optional<std::vector<std::uint8_t>> readBlob(std::string_view slot) const;
    bool writeBlob(std::string_view slot, const std::vector<std::uint8_t>& blob);

    static bool isValidSlot(std::string_view slot);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::optional<std::vector<std::uint8_t>> loadKey() const;
    std::optional<std::vector<std::uint8_t>> loadOrCreateKey();
    std::filesystem::path blobPath(std::string_view slot) const;

    std::filesystem::path folder_;
    std::vector<std::uint8_t> memoryKey_;
    std::unordered_map<std::string, std::vector<std::uint8_t>> memoryBlobs_;
};

} // namespace engine
