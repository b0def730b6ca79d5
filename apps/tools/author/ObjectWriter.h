#pragma once

#include <filesystem>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/JsonFields.h"

namespace author {

// A template node of the object and its subtree, every component written with all
// of its fields, so that building the node gives the same objects back. The root
// carries its world placement when world is set (its local placement otherwise);
// descendants carry their local placement. Reference fields are left out: the
// obstacle trees have none.
engine::Json ObjectToJson(engine::GameObject& obj, bool world);

// A template document {"name": rootName, "children": [the objects' nodes]}, each
// object with its world placement.
engine::Json ContainerToJson(const std::string& rootName,
                             const std::vector<engine::GameObject*>& objects);

// Writes the document to a temporary file beside file and renames it over file,
// so that a failed write keeps the previous file whole.
bool WriteJsonFileAtomically(const std::filesystem::path& file, const engine::Json& doc,
                             std::string& error);

}  // namespace author
