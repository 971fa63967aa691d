/*
 * Turns a hub answer into queued action messages and takes apart the text they carry. Messages sit
 * under consecutive index keys, and reading runs from index 0 until one cannot be read. The
 * splitter and the currency reader work on plain text, keep no state and can be called in any
 * order.
 */
#include "net/QueuedActionMessages.h"

#include "net/NetworkCore.h"

#include "engine/Log.h"

#include <charconv>

namespace game {

namespace {

// The whole text must be one number in T's range: "12" passes, while "", "12x", "+5" and an
// overflowing value give none.
template <class T>
std::optional<T> parseDecimal(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes behind the inserted text, so a replacement is never itself replaced.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

} // namespace

std::optional<QueuedActionMessage> readActionMessage(const gs::Object& answer, int index) {
    const std::string key = std::to_string(index);
    // A missing key is the normal end of the list, hence no warning.
    if (!answer.contains(key)) return std::nullopt;
    const std::vector<std::string>* head = answer.getTextArray(key);
    const std::optional<std::int32_t> type = head && head->size() >= 2 ? parseDecimal<std::int32_t>((*head)[0]) : std::nullopt;
    const std::optional<std::int64_t> id = head && head->size() >= 2 ? parseDecimal<std::int64_t>((*head)[1]) : std::nullopt;
    if (!type || !id) {
        engine::Log::warningf("queued action message {} malformed; list ends here", index);
        return std::nullopt;
    }
    QueuedActionMessage message;
    message.type = *type;
    message.id = *id;
    // Message 3 has its head under "3", its body under "3b" and its extra under "3c"; the last two
    // may be absent.
    if (const gs::Bytes* body = answer.getBytes(key + "b")) message.body = NetworkCore::bytesToString(*body);
    if (const std::string* extra = answer.getText(key + "c")) message.extra = *extra;
    return message;
}

std::vector<QueuedActionMessage> readActionMessages(const gs::Object& answer) {
    std::vector<QueuedActionMessage> messages;
    for (int i = 0;; ++i) {
        std::optional<QueuedActionMessage> message = readActionMessage(answer, i);
        // Messages after a gap or a malformed head are not read.
        if (!message) break;
        messages.push_back(std::move(*message));
    }
    return messages;
}

std::vector<std::string> splitItemMessageBody(std::string_view body) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = body.find('|', from);
        fields.emplace_back(body.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    // Done after the split, so restored bars cannot create extra fields.
    if (fields.size() >= 3) replaceAll(fields[2], ACTION_MESSAGE_PIPE, "|");
    return fields;
}

std::optional<std::int64_t> earnedVirtualCurrency(std::string_view instruction) {
    static constexpr std::string_view PREFIX = "earnVC|";
    if (!instruction.starts_with("earnVC")) return std::nullopt;
    if (!instruction.starts_with(PREFIX)) return std::nullopt;
    // "earnVC|250" gives 250; "earnVC|" and "earnVC|250|x" give none.
    return parseDecimal<std::int64_t>(instruction.substr(PREFIX.size()));
}

} // namespace game
