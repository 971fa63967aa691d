/*
 * Moves the saved game state to and from the server in pieces, and sends a few small standalone
 * requests. A save cuts its text up front into a shared job and walks through the pieces; a load
 * keeps asking for pieces until an empty one arrives, then checks the gathered length. Both
 * advance as a chain: a routine sends one request, and the answer to it starts the routine for the
 * next piece. One flag per direction refuses a second run while the first is going, and it is
 * cleared just before the caller's callback runs.
 */
#include "net/NetworkCore.h"
#include "net/GameStartEnter.h"
#include "net/UnAuthedNetwork.h"

#include "core/RemoteContent.h"
#include "core/TextUnits.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/PlatformServices.h"

namespace game {

// Everything one save needs, shared between its routines and answer handlers, so it lives as long
// as one of them still holds it. The pieces stay unchanged once filled, so a restart from piece 0
// sends the same text again.
struct NetworkCore::SaveJob {
    std::vector<std::string> pieces;
    std::int32_t length = 0;  // UTF-16 units of the whole text, as the server counts
    ResponseCallback callback;
    std::vector<std::int64_t> handledMessageIds;
    // Only compared by address with the current client, not dereferenced, so it may outlast the
    // client it points to.
    const gs::Client* connection = nullptr;  // the server keeps the pieces per session
};

namespace {

// Characters above U+FFFF need a surrogate pair: U+1F600 counts 2, "A" counts 1.
std::size_t utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

std::string platformTag() {
    const auto config = ZELUtil::getDevConfig();
    return config && config->isAmazonVersion ? "amz" : "android";
}

// Empty text counts as blank too, because the search then finds nothing.
bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

// Only a positive configured value is cached. Until there is one, the default is returned without
// being stored, so a later call can still pick up the configuration.
int NetworkCore::getChunkSize() {
    if (chunkSize > 0) return chunkSize;
    const int configured = RemoteContent::getConfigInt("chunkSize");
    if (configured > 0) {
        chunkSize = configured;
        return chunkSize;
    }
    return DEFAULT_CHUNK_SIZE;
}

// Each piece is encoded to UTF-8 on its own, so a piece must end on a whole character: a cut between the
// two halves of a surrogate pair would turn both halves into replacement characters.
std::vector<std::string> NetworkCore::cutIntoPieces(std::string_view text, int unitsPerPiece) {
    // A negative size cast straight to size_t would become huge and put the whole text into one
    // piece.
    const std::size_t limit = static_cast<std::size_t>(unitsPerPiece < 1 ? 1 : unitsPerPiece);
    std::vector<std::string> pieces;
    std::u32string piece;
    std::size_t units = 0;
    for (char32_t cp : toCodePoints(text)) {
        piece.push_back(cp);
        units += utf16Units(cp);
        // A piece may exceed the limit by one unit. With a limit of 4, "abc" followed by U+1F600
        // has 3 units, then 5, and is cut there, after the whole character.
        if (units >= limit) {
            pieces.push_back(fromCodePoints(piece));
            piece.clear();
            units = 0;
        }
    }
    // Empty text still yields one empty piece. saveState indexes pieces[0] without a check and
    // needs a request that can carry the "end" mark.
    if (!piece.empty() || pieces.empty()) pieces.push_back(fromCodePoints(piece));
    return pieces;
}

// --- Save ------------------------------------------------------------------------------------------------

bool NetworkCore::requestSaveState(std::string stateText, ResponseCallback callback,
                                   std::vector<std::int64_t> handledMessageIds) {
    // A refused save drops its callback unused, so on false the caller must not wait for an
    // answer.
    if (saveStateInProgress) return false;
    saveStateInProgress = true;
    auto job = std::make_shared<SaveJob>();
    job->pieces = cutIntoPieces(stateText, getChunkSize());
    job->length = static_cast<std::int32_t>(ZELUtil::utf16Length(stateText));
    job->callback = std::move(callback);
    job->handledMessageIds = std::move(handledMessageIds);
    job->connection = client.get();
    startRoutine(saveState(std::move(job), 0));
    return true;
}

// Sends piece n and ends; the answer handler starts a new routine for the following piece. The
// first piece goes out without a pause.
engine::Routine NetworkCore::saveState(std::shared_ptr<SaveJob> job, std::size_t n) {
    if (n > 0) co_await engine::seconds(PIECE_PAUSE_SECONDS);

    auto finish = [this, job](bool timedOut, const gs::Object* answer) {
        // Cleared before the callback, so that the caller may start the next save from it.
        saveStateInProgress = false;
        if (job->callback) job->callback(timedOut, answer);
    };
    // The connection that holds the pieces so far was dropped during the pause: the rest could only be
    // refused, so the save ends as unanswered now and its caller saves again from the next room.
    if (n > 0 && client.get() != job->connection) {
        finish(true, nullptr);
        co_return;
    }

    gs::Object request;
    // The total length and the handled message ids travel with each piece, and "end" is true on
    // the last one only: with 3 pieces, at n = 2.
    request.putShort("a", ACTION_SAVE_STATE)
        .putShort("n", static_cast<std::int16_t>(n))
        .putInt("l", job->length)
        .putLongArray("amd", job->handledMessageIds)
        .putBool("end", n + 1 == job->pieces.size())
        .putBytes("serializedSavedState", stringToBytes(job->pieces[n]));

    const bool registered = sendRequest(request, 0, [this, job, n, finish](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return finish(true, nullptr);
        // A missing "res" and a false one differ: false restarts the save at piece 0, while a
        // missing one leads to the quit message, with no callback and the save flag still set.
        const std::optional<bool> stored = answer->getBool("res");
        if (!stored) {
            // The server lost track of the pieces; the game cannot go on without a consistent save.
            engine::Log::error("save count inconsistent!!!!");
            showQuitMessage("saveCountInconsistent");
            return;
        }
        std::size_t next = n + 1;
        if (!*stored) {
            engine::Log::warning("error saving, start from first chunk");
            next = 0;
        }
        // A restart cannot be taken for the end, since there is at least one piece and next == 0
        // therefore never equals the size.
        if (next == job->pieces.size()) return finish(false, answer);
        startRoutine(saveState(job, next));
    });
    // Another request under the save's code would leave this save waiting for ever: end it as unanswered.
    if (!registered) finish(true, nullptr);
}

void NetworkCore::showQuitMessage(std::string_view key) {
    // A sink, when set, receives the key in place of the dialog, and quitting is then up to it.
    if (quitMessageSink) return quitMessageSink(key);
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showMessage(std::string(key), [] { engine::Engine::current().quit(); }, true, true);
}

// --- Load ------------------------------------------------------------------------------------------------

bool NetworkCore::requestLoadState(std::string userId, std::string password, ResponseCallback callback) {
    // A second load would share the one pending entry of the load's code and stall both.
    if (loadStateInProgress) {
        engine::Log::warning("state load already running; second load refused");
        return false;
    }
    loadStateInProgress = true;
    startRoutine(loadState(std::move(userId), std::move(password), 0, std::move(callback), std::string()));
    return true;
}

// The texts are taken by value because the routine is suspended during the pause; references to
// the caller's strings could dangle by the time it resumes.
engine::Routine NetworkCore::loadState(std::string userId, std::string password, int n, ResponseCallback callback,
                                       std::string dataSoFar) {
    if (n > 0) co_await engine::seconds(PIECE_PAUSE_SECONDS);
    sendLoadPiece(std::move(userId), std::move(password), n, std::move(callback), std::move(dataSoFar));
}

void NetworkCore::sendLoadPiece(std::string userId, std::string password, int n, ResponseCallback callback,
                                std::string dataSoFar) {
    // dataSoFar holds the text of pieces 0 to n - 1. It is handed from step to step through the
    // closures, not kept in a member.
    const int size = getChunkSize();
    gs::Object request;
    request.putShort("a", ACTION_LOAD_STATE)
        .putShort("n", static_cast<std::int16_t>(n))
        .putInt("s", size)
        .putText("userId", userId)
        .putText("os", platformTag())
        .putText("uVer", PlatformServices::getAppVersion());
    if (const std::string token = PlatformServices::getPushToken(); !isBlank(token)) request.putText("ptk", token);
    // These values go with the first piece only, and so again whenever the load starts over.
    if (n == 0) {
        const auto& values = PlatformServices::getStateLoadValues();
        request.putText("pk", values.pk).putLong("coor", values.coor).putText("dr", values.dr);
    }
    request.putText("did", UnAuthedNetwork::secrets().get(DEVICE_ID_SLOT).value_or(""))
        .putBool("bbc", true)
        .putText("uid", userId)
        .putText("password", password);
    if (PlatformServices::isGcmAvailable()) request.putBool("gcm", true);

    auto again = [this, userId, password, callback](int piece, std::string text) {
        startRoutine(loadState(userId, password, piece, callback, std::move(text)));
    };
    // The load reports no time-out to its caller: the callback's first argument is false here,
    // since unanswered pieces are simply asked for again.
    auto finish = [this, callback](const gs::Object& answer) {
        loadStateInProgress = false;
        if (callback) callback(false, &answer);
    };

    const bool registered = sendRequest(request, 0, [n, dataSoFar, again, finish](bool timedOut, const gs::Object* answer) {
        // The same piece is repeated with the text gathered so far, and the number of repeats has
        // no limit.
        if (timedOut || !answer) return again(n, dataSoFar);
        // An answer with "status" ends the load as it is, so the callback must look for that key
        // before it reads "res" as the state.
        if (answer->contains("status")) return finish(*answer);

        const gs::Bytes* bytes = answer->getBytes("res");
        std::string piece = bytes ? bytesToString(*bytes) : std::string();
        // An empty or absent "res" marks the end. Pieces "ab" and "c" give "ab" at n = 0 and "abc"
        // at n = 1; the empty answer at n = 2 is then checked against "l" = 3.
        if (!piece.empty()) return again(n + 1, dataSoFar + piece);

        // "l" counts UTF-16 units, as the server cuts and counts.
        const std::optional<std::int64_t> length = answer->getInteger("l");
        if (!length || *length != static_cast<std::int64_t>(ZELUtil::utf16Length(dataSoFar))) {
            engine::Log::warning("loaded state length mismatch, loading again from the first piece");
            return again(0, std::string());
        }
        // The answer is const, so a copy is changed: the caller finds the whole text under "res"
        // and does not see the session token. The token pointer refers to the original answer and
        // stays valid when "req" is removed from the copy.
        gs::Object whole = *answer;
        whole.putText("res", dataSoFar);
        if (const gs::Bytes* token = answer->getBytes("req")) {
            setSessionToken(*token);
            whole.remove("req");
        }
        finish(whole);
    });
    // Someone else holds the load's code: try this piece again after the pause.
    if (!registered) {
        engine::Log::warning("state load piece not sent, asking again");
        // loadState would not pause for piece 0 and could retry in a tight loop, so this routine
        // waits in every case. Its values are parameters, not captures: parameters are kept in the
        // coroutine's frame, while captures would die with the temporary lambda.
        startRoutine([](NetworkCore* hub, std::string u, std::string p, int piece, ResponseCallback cb,
                        std::string text) -> engine::Routine {
            co_await engine::seconds(PIECE_PAUSE_SECONDS);
            hub->sendLoadPiece(std::move(u), std::move(p), piece, std::move(cb), std::move(text));
        }(this, std::move(userId), std::move(password), n, std::move(callback), std::move(dataSoFar)));
    }
}

// --- Queued action messages, settings, user data, tracking ---------------------------------------------------

void NetworkCore::getActionMessages(ResponseCallback callback) {
    gs::Object request;
    request.putShort("a", ACTION_GET_ACTION_MESSAGES).putBool("b", true);
    sendRequest(request, 0, [this, callback](bool timedOut, const gs::Object* answer) {
        // Repeated until an answer comes, so the callback hears of no time-out.
        if (timedOut || !answer) return getActionMessages(callback);
        if (callback) callback(false, answer);
    });
}

void NetworkCore::sendActionMessagesDone() {
    // Checked again on each resend, so logging out also ends the repeats.
    if (!isLoggedIn) return;
    gs::Object request;
    request.putShort("a", ACTION_ACTION_MESSAGES_DONE);
    sendRequest(request, 0, [this](bool timedOut, const gs::Object*) {
        if (timedOut) sendActionMessagesDone();
    });
}

void NetworkCore::getSpecialActionMessages() {
    gs::Object request;
    request.putShort("a", ACTION_GET_SPECIAL_ACTION_MESSAGES);
    // The answer serves only as a receipt; its content is not read here.
    sendRequest(request, 0, [this](bool timedOut, const gs::Object*) {
        if (timedOut) getSpecialActionMessages();
    });
}

bool NetworkCore::getSettings(ResponseCallback callback) {
    gs::Object request;
    request.putShort("a", ACTION_GET_SETTINGS).putText("os", platformTag()).putBool("bbc", true);
    // Unlike the requests above, nothing is resent from here: the callback is handed over directly
    // and has to deal with a time-out itself.
    return sendRequest(request, 0, std::move(callback), true, REQUEST_TIMEOUT_SECONDS, false);
}

bool NetworkCore::getUserDbData(std::string_view userName, ResponseCallback callback) {
    gs::Object request;
    request.putShort("a", ACTION_GET_USER_DB_DATA).putText("userName", userName);
    return sendRequest(request, 0, std::move(callback), true, REQUEST_TIMEOUT_SECONDS, false);
}

// Sent as a plain message with no callback. Without a login, or with tracking switched off, it
// returns false and sends nothing.
bool NetworkCore::track(std::string_view text) {
    if (!isLoggedIn || !RemoteContent::isTrackingOn) return false;
    gs::Object notice;
    notice.putShort("a", ACTION_TRACK).putText("str", text);
    return send(notice);
}

} // namespace game
