#pragma once

#include "engine/Resources.h"
#include "engine/Schema.h"

#include <map>
#include <memory>
#include <string>

namespace game {

// The developer configuration built into the game: server switches and content-download switches.
// Read-only at run time; every value comes from the asset as built.
class ZELDevConfig : public engine::DataAsset {
public:
    bool isTestServer = false;
    bool isAmazonVersion = false;
    bool isOverrideServerIp = false;
    std::string overrideServerIp;
    bool dontLoadSectorsBundle = false;
    bool dontLoadBuildingBundles = false;
    bool useTestJsonFile = false;
    // A developer's phone: push messages of the test topic reach it too.
    bool subscribePushTestTopic = false;
    std::shared_ptr<engine::TextAsset> testJsonConfig;
    // Game-server endpoints of the build and the address file's location on the static host.
    std::string testServerHost;
    std::string liveServerHost;
    std::string serverAddressFileUrl;
    // The client tokens of the game-server login, 13 bytes each as 26 hex digits; never logged.
    std::map<std::string, std::string> clientTokens;

    static void describe(engine::Schema<ZELDevConfig>& s) {
        s.field("isTestServer", &ZELDevConfig::isTestServer)
            .field("isAmazonVersion", &ZELDevConfig::isAmazonVersion)
            .field("isOverrideServerIp", &ZELDevConfig::isOverrideServerIp)
            .field("overrideServerIp", &ZELDevConfig::overrideServerIp)
            .field("dontLoadSectorsBundle", &ZELDevConfig::dontLoadSectorsBundle)
            .field("dontLoadBuildingBundles", &ZELDevConfig::dontLoadBuildingBundles)
            .field("useTestJsonFile", &ZELDevConfig::useTestJsonFile)
            .field("subscribePushTestTopic", &ZELDevConfig::subscribePushTestTopic)
            .field("testJsonConfig", &ZELDevConfig::testJsonConfig)
            .field("testServerHost", &ZELDevConfig::testServerHost)
            .field("liveServerHost", &ZELDevConfig::liveServerHost)
            .field("serverAddressFileUrl", &ZELDevConfig::serverAddressFileUrl)
            .field("clientTokens", &ZELDevConfig::clientTokens);
    }
};

} // namespace game
