// Scene files to objects, in passes: expand prefabs, create objects, parent them, set plain
// fields, then references. The first error stops the load with file/object/component/field.
#include "engine/core/SceneLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Reads JSON under a size cap and a depth cap and turns it into a Scene. A Builder serves one
// load: Expand flattens the scene's objects and their prefabs' children into m_records,
// CreateObjects makes m_objects with the same indexes, and the later passes walk both by index.
// The order matters: parents are linked by name once all objects exist, and references are set
// once all components do. Bad data is reported by throwing SceneError, which also drops the
// half-built scene with its Builder.
constexpr int kMaxPrefabDepth = 8;

// Where an error stands, for its message.
struct Where {
    std::string file, object = {}, component = {}, field = {};
    // Skips empty parts, so a caller fills in only what it knows. File level.json, object Door and
    // field tag give: level.json: object "Door", field "tag". The separator turns from a colon to
    // a comma after the first part.
    std::string Text() const {
        std::string out = file;
        const char* separator = ": ";
        auto add = [&](const std::string& part) {
            out += separator + part;
            separator = ", ";
        };
        if (!object.empty()) add("object \"" + object + "\"");
        if (!component.empty()) add("component " + component);
        if (!field.empty()) add("field \"" + field + "\"");
        return out;
    }
};

// Throws every time, so the code after a check that calls Fail can rely on what was checked.
[[noreturn]] void Fail(const Where& where, const std::string& what) { throw SceneError(where.Text() + ": " + what); }

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's parser, remembering where it failed (a number too large for a double (1e999)
// fails as out_of_range, which carries no position of its own) and stopping past the depth cap.
struct PositionedParser : nlohmann::detail::json_sax_dom_parser<Json> {
    using json_sax_dom_parser::json_sax_dom_parser;
    // Stays 0 until the parser reports an error.
    size_t failedAt = 0;
    int depth = 0;
    bool tooDeep = false;
    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& error) {
        // Stored before the base class is called, since that call throws and nothing after it
        // would run.
        failedAt = position;
        return json_sax_dom_parser::parse_error(position, token, error);
    }
    // False makes the parser stop. Exactly kMaxJsonDepth open levels pass and one more is refused,
    // before the base class is told of the new container.
    bool Deeper() {
        tooDeep = ++depth > kMaxJsonDepth;
        return !tooDeep;
    }
    bool start_object(size_t elements) { return Deeper() && json_sax_dom_parser::start_object(elements); }
    bool start_array(size_t elements) { return Deeper() && json_sax_dom_parser::start_array(elements); }
    // Closing a container gives its level back, so depth counts the open ones: [[], []] reaches 2,
    // not 3.
    bool end_object() {
        --depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth;
        return json_sax_dom_parser::end_array();
    }
};

Json ParseText(const std::string& text, const std::string& file, JsonComments comments = JsonComments::Refused) {
    Json data;
    PositionedParser parser(data);
    try {
        // The true asks for strict parsing: anything but whitespace after the value is an error.
        bool done = Json::sax_parse(text, &parser, Json::input_format_t::json, true, comments == JsonComments::Allowed);
        // Tested before done, because the depth stop also makes sax_parse return false and would
        // otherwise be reported as plain invalid JSON.
        if (parser.tooDeep) {
            data = nullptr;
            throw SceneError(file + ": values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        if (!done) throw SceneError(file + ": not valid JSON");
        return data;
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // The library's message carries its own tag and position. The text from "syntax error" on
        // is kept, or else what follows the tag, as the position is put in front below.
        auto syntax = what.find("syntax error");
        auto tag = what.find("] ");  // after "[json.exception.out_of_range.406]"
        std::string reason = syntax != std::string::npos ? what.substr(syntax)
                             : tag != std::string::npos  ? what.substr(tag + 2)
                                                         : what;
        // The parser's position counts the bytes read, the offending one included, so one less is
        // that byte's offset. Zero is left alone, as subtracting from it would wrap round.
        throw SceneError(file + ": not valid JSON at " +
                         LineAndColumn(text, parser.failedAt ? parser.failedAt - 1 : 0) + ": " + reason);
    }
}

// One object to create: its merged JSON and, for prefab children, its parent record.
struct Record {
    Json data;
    int parentRecord = -1;  // index of the record that is its parent (prefab children)
    std::string origin;     // the file it came from
};

const std::set<std::string, std::less<>> kObjectKeys = {"name",
                                                        "tag",
                                                        "layer",
                                                        "active",
                                                        "parent",
                                                        "prefab",
                                                        "nav",
                                                        "transform",
                                                        "components",
                                                        "children",
                                                        "survivesSceneLoads",
                                                        "note"};

// Also the RefResolver handed to the field setters, which look up objects through FindObject. It
// is used up by one Build, which moves m_scene out and leaves the records and tables filled.
class Builder : public RefResolver {
public:
    Builder(const std::string& prefabDir, const std::string& file) : m_prefabDir(prefabDir), m_file(file) {}

    std::unique_ptr<Scene> Build(const Json& data, int buildIndex) {
        Where where{m_file};
        if (!data.is_object()) Fail(where, "wanted a scene object {name, settings, objects}, found " + Describe(data));
        for (auto& [key, value] : data.items()) {
            // A "note" is accepted here, on objects and on components, and is not read.
            if (key != "name" && key != "settings" && key != "objects" && key != "note") {
                Fail(where, "unknown key \"" + key + "\"");
            }
        }
        std::string name;
        // Asking contains first is required here and below: operator[] on a const Json must not be
        // given a key that is missing.
        if (data.contains("name")) {
            if (!data["name"].is_string())
                Fail({m_file, "", "", "name"}, FieldError::Wanted("a string", data["name"]).what());
            name = data["name"].get<std::string>();
        }
        m_scene = std::make_unique<Scene>(name, buildIndex);
        m_scene->SetFile(m_file);
        if (data.contains("settings")) {
            if (!data["settings"].is_object())
                Fail({m_file, "", "", "settings"}, FieldError::Wanted("an object", data["settings"]).what());
            m_scene->SetSettings(data["settings"]);
        }
        // A missing list counts as an empty one. Both branches yield a temporary, which the const
        // reference keeps alive to the end of the function.
        const Json& objects = data.contains("objects") ? data["objects"] : Json::array();
        if (!objects.is_array())
            Fail({m_file, "", "", "objects"}, FieldError::Wanted("a list of objects", objects).what());

        for (size_t i = 0; i < objects.size(); ++i) Expand(objects[i], -1, m_file, 0, i);
        CreateObjects();
        LinkParents();
        for (size_t i = 0; i < m_records.size(); ++i) SetObjectData(i);
        // Two full sweeps over the objects, not two per object: a reference on the first object
        // may name something on the last, whose components must exist by then.
        for (size_t i = 0; i < m_records.size(); ++i) SetComponents(i, false);
        for (size_t i = 0; i < m_records.size(); ++i) SetComponents(i, true);
        return std::move(m_scene);
    }

    GameObject* FindObject(std::string_view nameOrPath) override { return m_scene->Find(nameOrPath); }

private:
    // Adds the record (with its prefab merged in) and its prefab's children.
    void Expand(const Json& object, int parentRecord, const std::string& origin, int depth, size_t index) {
        Where where{origin};
        if (!object.is_object())
            Fail(where, "object " + std::to_string(index) + ": wanted an object, found " + Describe(object));
        std::string name =
            object.contains("name") && object["name"].is_string() ? object["name"].get<std::string>() : "";
        where.object = name.empty() ? "#" + std::to_string(index) : name;
        if (name.empty()) Fail({origin, where.object, "", "name"}, "wanted a non-empty string name");
        for (auto& [key, value] : object.items()) {
            // Checks the keys as written on this object, before its prefab's are merged in.
            if (!kObjectKeys.count(key)) Fail(where, "unknown key \"" + key + "\"");
        }
        // A scene's object gives children only to change what its prefab brings.
        if (object.contains("children") && !object.contains("prefab") && depth == 0 && parentRecord < 0 &&
            origin == m_file) {
            Fail({origin, name, "", "children"}, "children belong in prefabs; give objects a \"parent\" instead");
        }
        auto [merged, prefabChildren] = Resolve(object, {origin, name}, depth);
        // Checked before each record is added, so prefabs that multiply their children stop at the
        // cap instead of filling memory first. A scene of exactly kMaxSceneObjects passes.
        if (m_records.size() >= kMaxSceneObjects) {
            Fail(where,
                 "the scene holds more than " + std::to_string(kMaxSceneObjects) + " objects once prefabs expand");
        }
        m_records.push_back({merged, parentRecord, origin});
        // An index, not a reference, because the recursion below grows m_records and may move its
        // elements. The parent's record goes in before its children's, so parentRecord is lower
        // than the child's own index.
        int self = int(m_records.size()) - 1;
        if (!prefabChildren.is_array()) Fail({origin, name, "", "children"}, "wanted a list of objects");
        for (size_t i = 0; i < prefabChildren.size(); ++i) {
            Json child = prefabChildren[i];
            if (child.is_object() && child.contains("parent")) {
                Fail({origin, name, "", "children"}, "a prefab child takes its parent from the prefab, not \"parent\"");
            }
            // The child keeps the outer object's origin, so its errors name that file. The raised
            // depth lets it have children without a prefab and counts towards kMaxPrefabDepth,
            // which ends a prefab that contains itself as a child.
            Expand(child, self, origin, depth + 1, i);
        }
    }

    // The object's data with its prefab chain merged in, and the children the prefabs bring.
    std::pair<Json, Json> Resolve(const Json& object, const Where& where, int depth) {
        // The end of the chain: without a prefab the object is its own base, and its children are
        // split off so that the merges above deal with them separately.
        if (!object.contains("prefab")) {
            Json own = object;
            Json children = object.contains("children") ? object["children"] : Json::array();
            own.erase("children");
            if (!children.is_array()) Fail({where.file, where.object, "", "children"}, "wanted a list of objects");
            return {own, children};
        }
        Where at{where.file, where.object, "", "prefab"};
        const Json& prefabName = object["prefab"];
        if (!prefabName.is_string()) Fail(at, FieldError::Wanted("a prefab name", prefabName).what());
        // With a cap of 8, prefabs are followed at depths 0 to 7, so a chain of eight loads and a
        // ninth is refused.
        if (depth >= kMaxPrefabDepth) Fail(at, "prefabs nest too deep (a prefab that includes itself?)");
        auto [prefab, prefabFile] = LoadPrefab(prefabName.get<std::string>(), at);
        // The prefab's own prefab is resolved first, so the outermost object is merged last and
        // its values win. Errors found in there name the prefab's file but still the object being
        // built.
        auto [base, children] = Resolve(prefab, {prefabFile, where.object}, depth + 1);
        if (object.contains("children")) {
            if (!object["children"].is_array())
                Fail({where.file, where.object, "", "children"}, "wanted a list of objects");
            // The file alone does not settle it: a prefab's child expanded for a scene object
            // carries the scene's file as its origin too, but at a depth above 0.
            const bool fromScene = where.file == m_file && depth == 0;
            for (auto& child : object["children"]) AddOrMergeChild(children, child, where, fromScene);
        }
        Json merged = Merge(base, object, where);
        merged.erase("prefab");
        merged.erase("children");
        return {merged, children};
    }

    // A child named like one of the prefab's merges into it field by field (the way an instance
    // merges into its prefab); any other is added, except in a scene, where new objects name a
    // "parent".
    static void AddOrMergeChild(Json& children, const Json& child, const Where& where, bool fromScene) {
        const std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                                     ? child["name"].get<std::string>()
                                     : "";
        for (auto& existing : children) {
            // A nameless child matches nothing. The empty test must come first, since
            // child["name"] may be missing otherwise. The first match takes the changes and ends
            // the search.
            if (name.empty() || !existing.is_object() || existing.value("name", Json()) != child["name"]) continue;
            const Where at{where.file, where.object + "/" + name};
            // Kept aside because Merge drops the prefab's children and would take the instance's
            // list whole. If Body brings Door and Roof and the instance changes Door, the list
            // written back below still holds both, with Door changed.
            Json grandchildren = existing.contains("children") ? existing["children"] : Json::array();
            if (!grandchildren.is_array()) Fail({at.file, at.object, "", "children"}, "wanted a list of objects");
            if (child.contains("children")) {
                if (!child["children"].is_array())
                    Fail({at.file, at.object, "", "children"}, "wanted a list of objects");
                for (auto& grandchild : child["children"]) AddOrMergeChild(grandchildren, grandchild, at, fromScene);
            }
            existing = Merge(existing, child, at);
            existing["children"] = grandchildren;
            return;
        }
        if (fromScene) {
            Fail({where.file, where.object, "", "children"},
                 "the prefab has no child \"" + name + "\" to change; give new objects a \"parent\" instead");
        }
        children.push_back(child);
    }

    std::pair<Json, std::string> LoadPrefab(const std::string& prefabName, const Where& where) {
        // Checked before the name becomes part of a path, so a refused name never reaches the file
        // system.
        if (!IsSafeSceneName(prefabName)) Fail(where, "prefab name \"" + prefabName + "\" is not a plain name");
        std::string path = m_prefabDir + "/" + prefabName + ".json";
        // With an error code, exists returns false instead of throwing, so a path that cannot be
        // examined is reported as a missing prefab.
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) Fail(where, "no prefab \"" + prefabName + "\" (" + path + ")");
        Json prefab = ReadJsonFile(path);
        if (!prefab.is_object()) Fail({path}, "wanted a prefab object, found " + Describe(prefab));
        return {prefab, path};
    }

    // Instance keys override the prefab's; components of the same type (n-th with n-th) merge
    // field by field, the others are added.
    static Json Merge(const Json& prefab, const Json& instance, const Where& where) {
        Json out = prefab;
        out.erase("children");
        for (auto& [key, value] : instance.items()) {
            if (key == "components") continue;
            // Merged key by key: a prefab with a position and a scale, given an instance with a
            // position, takes the new position and keeps its scale. If either side is not an
            // object, the instance's value replaces the whole, and SetTransform reports a
            // malformed one later.
            if (key == "transform" && value.is_object() && out.contains("transform") && out["transform"].is_object()) {
                for (auto& [k, v] : value.items()) out["transform"][k] = v;
                continue;
            }
            out[key] = value;
        }
        if (!instance.contains("components")) return out;
        const Json& extra = instance["components"];
        if (!extra.is_array())
            Fail({where.file, where.object, "", "components"}, FieldError::Wanted("a list", extra).what());
        Json components =
            out.contains("components") && out["components"].is_array() ? out["components"] : Json::array();
        // How many entries of each type the instance has listed so far, which pairs its n-th with
        // the prefab's n-th.
        std::map<std::string, int> seen;
        for (auto& component : extra) {
            if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
                Fail({where.file, where.object, "", "components"},
                     "wanted components with a \"type\", found " + Describe(component));
            }
            std::string type = component["type"].get<std::string>();
            int nth = seen[type]++;
            bool merged = false;
            for (auto& existing : components) {
                // A prefab's malformed entry is reported when components are created.
                if (TypeOf(existing) != type || nth-- > 0) continue;
                for (auto& [k, v] : component.items()) existing[k] = v;
                merged = true;
                break;
            }
            if (!merged) components.push_back(component);
        }
        out["components"] = components;
        return out;
    }

    static std::string TypeOf(const Json& component) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) return "";
        return component["type"].get<std::string>();
    }

    // Fills m_objects one for one with m_records, which the later passes rely on. Expand has made
    // sure that each name is a non-empty string. The new scene is not live, so CreateObject wakes
    // nothing here.
    void CreateObjects() {
        for (auto& record : m_records) {
            m_objects.push_back(&m_scene->CreateObject(record.data["name"].get<std::string>()));
        }
    }

    // Linear in the objects: names are looked up in a table, and the walk up from a parent
    // that checks for cycles stops at the depth cap.
    void LinkParents() {
        // emplace leaves an existing entry alone, so of several objects with one name the first
        // record is found.
        for (size_t i = 0; i < m_objects.size(); ++i) m_firstByName.emplace(m_objects[i]->name, m_objects[i]);
        for (size_t i = 0; i < m_records.size(); ++i) {
            const Json& data = m_records[i].data;
            Where where{m_records[i].origin, m_objects[i]->name, "", "parent"};
            GameObject* parent = nullptr;
            // A prefab's child is linked by index, so other objects of the same name cannot be
            // mistaken for its parent. The rest go by their "parent" key, where null means no
            // parent.
            if (m_records[i].parentRecord >= 0) {
                parent = m_objects[m_records[i].parentRecord];
            } else if (data.contains("parent") && !data["parent"].is_null()) {
                if (!data["parent"].is_string())
                    Fail(where, FieldError::Wanted("an object name", data["parent"]).what());
                std::string parentName = data["parent"].get<std::string>();
                // A leading @ is optional: "@Door" and "Door" name the same object.
                if (!parentName.empty() && parentName[0] == '@') parentName = parentName.substr(1);
                parent = FindByName(parentName);
                if (!parent) Fail(where, "no object named \"" + Shorten(parentName) + "\"");
            }
            if (!parent) continue;
            int above = 0;
            // Starts at the parent itself, so an object that names itself is caught. If A names B
            // and B names A, A is linked first; then, for B, the walk goes from A up to B and
            // fails there. Since each link is checked before it is made, the walks meet no older
            // cycle.
            for (const GameObject* p = parent; p; p = p->parent()) {
                if (p == m_objects[i]) Fail(where, "parent cycle through \"" + parent->name + "\"");
                if (++above > kMaxHierarchyDepth) TooDeep(where);
            }
            m_objects[i]->SetParent(parent, false);
        }
        // Objects linked before their parents were can still stand too deep: count once, from
        // the top down, each object's depth remembered.
        std::unordered_map<const GameObject*, int> depth;
        for (size_t i = 0; i < m_objects.size(); ++i) {
            std::vector<const GameObject*> chain;
            const GameObject* o = m_objects[i];
            // Climbs until it meets an object whose depth is known or runs past the root, so each
            // object is measured once.
            while (o && !depth.count(o)) {
                chain.push_back(o);
                o = o->parent();
            }
            // Starting from -1 makes a root 0. For C under B under A, the chain C, B, A is read
            // backwards as A 0, B 1, C 2; a later D under C starts from 2 and gets 3.
            int d = o ? depth[o] : -1;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                depth[*it] = ++d;
                if (d > kMaxHierarchyDepth) TooDeep({m_records[i].origin, (*it)->name, "", "parent"});
            }
        }
    }

    [[noreturn]] static void TooDeep(const Where& where) {
        Fail(where, "parents nest deeper than " + std::to_string(kMaxHierarchyDepth) + " levels");
    }

    // Plain names use the table; a name with a slash goes to Scene::Find, which compares the
    // parents as well.
    GameObject* FindByName(const std::string& name) {
        if (name.find('/') != std::string::npos) return m_scene->Find(name);
        auto it = m_firstByName.find(name);
        return it == m_firstByName.end() ? nullptr : it->second;
    }

    void SetObjectData(size_t i) {
        const Json& data = m_records[i].data;
        GameObject& object = *m_objects[i];
        Where where{m_records[i].origin, object.name};
        // A missing key leaves the target as it was, so the value set beforehand serves as the
        // default, as "Default" does for the layer.
        auto stringField = [&](const char* key, std::string& out) {
            if (!data.contains(key)) return;
            if (!data[key].is_string())
                Fail({where.file, object.name, "", key}, FieldError::Wanted("a string", data[key]).what());
            out = data[key].get<std::string>();
        };
        stringField("tag", object.tag);
        std::string layer = "Default";
        stringField("layer", layer);
        if (layer == "IgnoreRaycast" || layer == "Ignore Raycast") object.layer = Layer::IgnoreRaycast;
        else if (layer == "Default") object.layer = Layer::Default;
        else
            Fail({where.file, object.name, "", "layer"},
                 "wanted \"Default\" or \"IgnoreRaycast\", found \"" + layer + "\"");
        stringField("nav", object.navRole);
        if (!object.navRole.empty() && object.navRole != "walkable" && object.navRole != "obstacle") {
            Fail({where.file, object.name, "", "nav"},
                 "wanted \"walkable\" or \"obstacle\", found \"" + object.navRole + "\"");
        }
        if (data.contains("active")) {
            if (!data["active"].is_boolean())
                Fail({where.file, object.name, "", "active"},
                     FieldError::Wanted("true or false", data["active"]).what());
            object.SetActive(data["active"].get<bool>());
        }
        if (data.contains("survivesSceneLoads")) {
            if (!data["survivesSceneLoads"].is_boolean())
                Fail({where.file, object.name, "", "survivesSceneLoads"},
                     FieldError::Wanted("true or false", data["survivesSceneLoads"]).what());
            if (data["survivesSceneLoads"].get<bool>()) object.DontDestroyOnLoad();
        }
        if (data.contains("transform")) SetTransform(object, data["transform"], where);
    }

    void SetTransform(GameObject& object, const Json& t, Where where) {
        where.component = "Transform";
        if (!t.is_object()) Fail(where, FieldError::Wanted("{position, rotation, scale}", t).what());
        Transform& transform = object.transform();
        // Goes by the keys present, so a part that is not given keeps the value the new Transform
        // has.
        for (auto& [key, value] : t.items()) {
            where.field = key;
            // The readers throw a FieldError that does not know where it happened; it is caught
            // here to add file, object and field.
            try {
                if (key == "position") transform.SetLocalPosition(ReadVector<3>(value));
                else if (key == "rotation") transform.SetLocalRotation(FieldCodec<glm::quat>::Read(value, *this));
                else if (key == "scale") transform.SetLocalScale(ReadVector<3>(value));
                else Fail(where, "unknown field");
            } catch (const FieldError& e) {
                Fail(where, e.what());
            }
        }
    }

    // First pass: create components and set plain fields; second pass: references.
    void SetComponents(size_t i, bool references) {
        const Json& data = m_records[i].data;
        GameObject& object = *m_objects[i];
        Where where{m_records[i].origin, object.name, "", "components"};
        if (!data.contains("components")) return;
        const Json& components = data["components"];
        if (!components.is_array()) Fail(where, FieldError::Wanted("a list of components", components).what());
        if (components.size() > size_t(kMaxComponentsPerObject)) {
            Fail(where, "more than " + std::to_string(kMaxComponentsPerObject) + " components on one object");
        }
        where.field.clear();
        int colliders = 0;
        for (size_t c = 0; c < components.size(); ++c) {
            const Json& entry = components[c];
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Fail({where.file, object.name, "", "components"},
                     "component " + std::to_string(c) + ": wanted {\"type\": ...}, found " + Describe(entry));
            }
            std::string type = entry["type"].get<std::string>();
            where.component = type;
            const TypeInfo* info = Registry::Get().Find(type);
            if (!info) Fail(where, "unknown component type");
            // A type without a create function cannot be built. The Transform is reached through
            // object.transform() and filled from the object's "transform" key instead.
            if (!info->create || type == "Transform" || type == "Behaviour")
                Fail(where, "cannot be added from a scene file");
            // Counted in the first pass only, as the second would reach the same total. The
            // increment comes after the type test, so other components do not add to it.
            if (!references && info->Is("Collider") && ++colliders > kMaxCollidersPerObject) {
                Fail(where, "more than " + std::to_string(kMaxCollidersPerObject) + " colliders on one object");
            }
            Component* component;
            if (!references) {
                component = &object.AddComponent(*info);
                m_components[{i, c}] = component;
            } else {
                // The first pass stored an entry for every index or threw, so at finds one here.
                component = m_components.at({i, c});
            }
            for (auto& [key, value] : entry.items()) {
                if (key == "type" || key == "note") continue;
                where.field = key;
                const FieldInfo* field = info->FindField(key);
                // Looked up before the reference test, so the first pass already reports a
                // misspelt reference field.
                if (!field) Fail(where, "unknown field");
                // Each field is set in exactly one of the two passes.
                if (field->isReference != references) continue;
                try {
                    field->set(*component, value, *this);
                } catch (const FieldError& e) {
                    Fail(where, e.what());
                }
            }
            where.field.clear();
        }
    }

    std::string m_prefabDir;
    std::string m_file;
    // Owned here until Build returns it, so an error thrown midway frees the scene and its
    // objects.
    std::unique_ptr<Scene> m_scene;
    std::vector<Record> m_records;
    // Same indexes as m_records. The scene owns the objects; these pointers hold because it stores
    // each one in its own allocation.
    std::vector<GameObject*> m_objects;
    // Keyed by record index and place in that record's components list, which tells apart two
    // components of one type.
    std::map<std::pair<size_t, size_t>, Component*> m_components;
    std::unordered_map<std::string, GameObject*> m_firstByName;
};

}  // namespace

// Only a regular file, and never more of it than the cap: a FIFO or a device is refused before
// a byte is read (opened without blocking, so a FIFO with no writer cannot hang the game).
Json ReadJsonFile(const std::string& path, JsonComments comments) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw SceneError(path + ": cannot open the file (" + std::strerror(errno) + ")");
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer is for the very file that is
    // read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw SceneError(path + ": not a regular file");
    }
    if (size_t(info.st_size) > kMaxJsonFileBytes) {
        ::close(fd);
        throw SceneError(path + ": larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB");
    }
    // One byte more than the stated size, to notice a file that grows after fstat. A file of 10
    // bytes gets a buffer of 11: the first read may bring 10, and the next returns 0 and ends the
    // loop. One that stood at the cap and grew fills the extra byte and fails the check after the
    // loop.
    std::string text(size_t(info.st_size) + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A read interrupted by a signal is tried again; a short read just moves got on, and the
        // loop asks for the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > kMaxJsonFileBytes)
        throw SceneError(path + ": larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB");
    // Cuts off the unused tail, so the parser sees just the bytes that were read.
    text.resize(got);
    return ParseText(text, path, comments);
}

Json ParseJsonText(const std::string& text, const std::string& file, JsonComments comments) {
    return ParseText(text, file, comments);
}

std::unique_ptr<Scene> SceneLoader::LoadFile(const std::string& path, int buildIndex) const {
    return LoadJson(ReadJsonFile(path), path, buildIndex);
}

// Opens no scene file: the name given is used in error messages and becomes the scene's file().
// Prefabs that the text names are still read from the prefab directory.
std::unique_ptr<Scene> SceneLoader::LoadText(const std::string& text, const std::string& file, int buildIndex) const {
    return LoadJson(ParseText(text, file), file, buildIndex);
}

// A fresh Builder per call keeps one load's records and names out of the next. The data passed in
// is left unchanged, as the merges work on copies.
std::unique_ptr<Scene> SceneLoader::LoadJson(const Json& data, const std::string& file, int buildIndex) const {
    Builder builder(m_prefabDir, file);
    return builder.Build(data, buildIndex);
}

}  // namespace engine
