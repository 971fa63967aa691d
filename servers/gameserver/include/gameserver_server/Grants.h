#pragma once
// What the server hands a client by template name (grants, sales, prizes, items it places) must be a
// template the client can build: the server checks them against the client's resources when it starts.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace servers::game {

class GameServer;

// The names the client builds items from: the file names (without ".json") under its resources folder.
std::set<std::string, std::less<>> clientTemplateNames(const std::filesystem::path& resources);
// As the client looks a name up: the name itself, else the name without its last blank-separated word.
bool clientCanBuild(const std::set<std::string, std::less<>>& templates, std::string_view name);
// Every declared grant and every catalog article the client cannot build, as "NAME (WHERE)".
std::vector<std::string> unbuildableGrants(GameServer& server, const std::set<std::string, std::less<>>& templates);
// The grants the feature handlers make under names of their own.
void declareFeatureGrants(GameServer& server);

}  // namespace servers::game
