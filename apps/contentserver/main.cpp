// marrowby-contentserver: the stand-in content server for the demo and manual runs.
#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace servers::content;

namespace {

// Returns 2 so that a bad command line can end as "return usage()" in main, or as
// std::exit(usage()) in the lambdas, whose return type leaves them no way to stop main.
int usage() {
    std::fputs("usage: marrowby-contentserver [--demo] [--root DIR] [--bind ADDR]\n"
               "         [--port-primary N] [--port-secondary N] [--port-fallback N] [--port-static N]\n"
               "         [--cert FILE --key FILE] [--tls-content] [--server-address TEXT]\n"
               "         [--fail HOST:N] [--refuse HOST] [--slow HOST:MS] [--trickle HOST:MS] [--truncate HOST]\n"
               "         [--port-file FILE]\n"
               "HOST is primary, secondary, fallback or static. --demo serves the built sample content on free\n"
               "ports with a certificate made at start (its CA is named in the port file).\n",
               stderr);
    return 2;
}

// Matches against toString(), which also gives the keys of the port file, so a host has one
// spelling on the command line and in the output. An unknown name gives nullopt, and the callers
// answer that with the usage text.
std::optional<Host> hostNamed(std::string_view name) {
    for (Host h : ALL_HOSTS) {
        if (toString(h) == name) return h;
    }
    return std::nullopt;
}

// Someone waiting for the file sees either no new file or the whole text, never half of it: the
// text goes to a neighbour ("ports.json" to "ports.json.part") that is then renamed over the
// target. Keeping both in one folder keeps the rename within one file system.
bool writeAtomically(const fs::path& path, const std::string& text) {
    const fs::path part = fs::path(path).concat(".part");
    {
        // The inner block ends the stream's life, so its buffered text is written out and the file
        // closed before the rename.
        std::ofstream out(part, std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    ContentServerOptions options;
    options.root = defaultRemoteRoot();
    fs::path portFile;
    bool demo = false;
    std::vector<std::pair<Host, HostFaults>> faults;
    // Finds or makes the one entry of a host, so that "--slow primary:200 --fail primary:3" adds
    // up to one HostFaults with both set. The reference points into the vector and holds only
    // until the next new host is added, so use it at once.
    auto faultFor = [&](Host h) -> HostFaults& {
        for (auto& [host, f] : faults) {
            if (host == h) return f;
        }
        return faults.emplace_back(h, HostFaults{}).second;
    };

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::exit(usage());
            }
            return argv[++i];
        };
        // Splits HOST:N at the first colon: "primary:200" gives the host primary and the rest
        // "200". Without a colon the rest is empty, which atoi turns into 0.
        auto hostValue = [&](std::string text, std::string* rest) -> Host {
            const auto colon = text.find(':');
            if (rest) *rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
            auto h = hostNamed(text.substr(0, colon));
            if (!h) std::exit(usage());
            return *h;
        };
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--root") {
            options.root = value();
        } else if (arg == "--bind") {
            // "--port-file" shares the prefix and is kept out here, or "file" would be looked up
            // as a host name. The prefix has 7 characters, so "--port-static" leaves "static".
            options.bindAddress = value();
        } else if (arg.starts_with("--port-") && arg != "--port-file") {
            auto h = hostNamed(arg.substr(7));
            if (!h) return usage();
            options.ports[static_cast<int>(*h)] = std::atoi(value().c_str());
        } else if (arg == "--port-file") {
            portFile = value();
        } else if (arg == "--cert") {
            if (!options.tls) options.tls.emplace();
            options.tls->certFile = value();
        } else if (arg == "--key") {
            if (!options.tls) options.tls.emplace();
            options.tls->keyFile = value();
        } else if (arg == "--tls-content") {
            options.contentOverTls = true;
        } else if (arg == "--server-address") {
            options.serverAddress = value();
        } else if (arg == "--fail") {
            std::string n;
            Host h = hostValue(value(), &n);
            faultFor(h).failFirst = std::atoi(n.c_str());
        } else if (arg == "--refuse") {
            faultFor(hostValue(value(), nullptr)).refuse = true;
        } else if (arg == "--slow") {
            std::string ms;
            Host h = hostValue(value(), &ms);
            faultFor(h).delayMs = std::atoi(ms.c_str());
        } else if (arg == "--trickle") {
            std::string ms;
            Host h = hostValue(value(), &ms);
            faultFor(h).trickleMs = std::atoi(ms.c_str());
        } else if (arg == "--truncate") {
            faultFor(hostValue(value(), nullptr)).truncate = true;
        } else {
            return usage();
        }
    }

    std::string caFile;
    // Certificate files named on the command line win over the demo's own. The made ones go beside
    // the port file, so "run/ports.json" gives "run/content-tls".
    if (demo && !options.tls) {
        const fs::path folder = (portFile.empty() ? fs::temp_directory_path() : portFile.parent_path()) / "content-tls";
        std::string error;
        auto certs = makeTestCertificates(folder, &error);
        if (!certs) {
            fmt::print(stderr, "marrowby-contentserver: {}\n", error);
            return 1;
        }
        options.tls = TlsFiles{certs->certFile, certs->keyFile};
        options.contentOverTls = true;  // the demo's client fetches everything over HTTPS, as a real one does
        // Absolute, since the client that reads this path from the port file may run in another
        // folder.
        caFile = fs::absolute(certs->caFile).string();
    }
    // --cert and --key only work as a pair; either one alone leaves the other path empty and ends
    // here.
    if (options.tls && (options.tls->certFile.empty() || options.tls->keyFile.empty())) return usage();

    // Signals are taken by sigwait below, not by the server threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before server.start(): threads inherit the signal mask of the thread that makes
    // them. A thread started earlier could take SIGTERM with its default action and end the
    // process without server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ContentServer server(options);
    std::string error;
    if (!server.start(&error)) {
        fmt::print(stderr, "marrowby-contentserver: {}\n", error);
        return 1;
    }
    // Set before the port file is written, so a client that waits for that file meets the faults
    // from its first request.
    for (auto& [h, f] : faults) server.setFaults(h, f);

    nlohmann::json ports;
    for (Host h : ALL_HOSTS) {
        if (!server.isRunning(h) && h == Host::Static) continue;
        ports[std::string(toString(h))] = server.baseUrl(h);
        fmt::print("{} host: {}\n", toString(h), server.baseUrl(h));
    }
    // Only a certificate made above has a CA to name; with --cert and --key the port file has no
    // "ca" entry.
    if (!caFile.empty()) ports["ca"] = caFile;
    fmt::print("serving {}\n", fs::absolute(options.root).string());
    // Output to a pipe or file is held in a buffer, and the process is about to sleep in sigwait,
    // so without this the addresses would not show until exit.
    std::fflush(stdout);
    if (!portFile.empty() && !writeAtomically(portFile, ports.dump(2) + "\n")) {
        fmt::print(stderr, "marrowby-contentserver: cannot write {}\n", portFile.string());
        return 1;
    }

    int sig = 0;
    // A signal that came after the mask was set is still pending and ends this wait at once, so a
    // stop during start-up is not lost.
    sigwait(&signals, &sig);
    server.stop();
    return 0;
}
