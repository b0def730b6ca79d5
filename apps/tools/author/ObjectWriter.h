#pragma once

#include <filesystem>
#include <map>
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

// The template each object was made from (a resource path such as
// "Prefabs/Star"), so that it is written back as a reference to it.
using TemplateSources = std::map<const engine::GameObject*, std::string>;

// The template paths of a document's nodes ("template" members), recorded for the
// objects obj and its descendants that were built from node, child by child.
void RecordTemplateSources(const engine::Json& node, const engine::GameObject& obj,
                           TemplateSources& sources);

// A template node of the object. Made from a template (per sources), it names the
// template and carries only what differs from it: name, tag, active flag,
// placement, component fields and, matched by name, its children's differences
// (children of its own are written whole). Otherwise the object is written
// whole, its children by the same rule. The root's placement is its world
// placement when world is set.
engine::Json NodeToJson(engine::GameObject& obj, const TemplateSources& sources, bool world);

// A template document {"name": rootName, "children": [the objects' nodes]}, each
// object with its world placement, written with NodeToJson.
engine::Json ContainerToJson(const std::string& rootName,
                             const std::vector<engine::GameObject*>& objects,
                             const TemplateSources& sources = {});

// Writes the document to a temporary file beside file and renames it over file,
// so that a failed write keeps the previous file whole.
bool WriteJsonFileAtomically(const std::filesystem::path& file, const engine::Json& doc,
                             std::string& error);

}  // namespace author
