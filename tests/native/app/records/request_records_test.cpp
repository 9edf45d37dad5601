/*
 * Checks how JSON requests are decoded into records and which message a bad request gives. Each
 * case names a record, and the test looks up the decoder under that name, runs it on the input and
 * compares a single string. That string is either the summary made by the show overload for the
 * record or "error: " and the decoder's message, so accepted and refused inputs share one table. A
 * further record type needs a show overload, an entry in the decoder map and its cases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/records/request_records.hpp"

namespace quillory::app {
namespace {

// The quotes tell an absent value from a present one: an absent text shows as a bare none, an
// empty one as "" and the word itself as "none" in quotes.
std::string show(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

std::string show(const ProjectPayload& p) { return "name=\"" + p.name + "\" description=" + show(p.description); }

// The stream writes a bool as 1 or 0 and a whole double without a fraction, so a decoded zoom of
// 1.0 is expected as zoom=1 and a false grid as grid=0.
std::string show(const ViewportPayload& p) {
    std::ostringstream out;
    out << "id=" << p.id << " zoom=" << p.zoom << " pan=" << p.panX << "," << p.panY << " grid=" << p.gridVisible;
    return out.str();
}

// The braces mark where a node starts and ends, because the list form below joins nodes with
// nothing between them.
std::string show(const db::NewNodePayload& p) {
    std::ostringstream out;
    out << "{path=\"" << p.path << "\" displayName=" << show(p.displayName) << " pos=" << p.posX << "," << p.posY
        << " generatedTag=" << show(p.generatedTag) << " notes=" << show(p.notes) << " tags=" << show(p.tags) << "}";
    return out.str();
}

// An empty list gives nodes=[], so it can be told from a request refused for lacking the list.
std::string show(const NodesPayload& p) {
    std::string text = "projectId=" + std::to_string(p.projectId) + " nodes=[";
    for (const auto& node : p.nodes) {
        text += show(node);
    }
    return text + "]";
}

// The direction is shown just as it was decoded. The case with "Sideways" relies on this to show
// that the decoder takes any text there and leaves the choice of valid words to others.
std::string show(const TreeRequest& r) {
    return std::to_string(r.projectId) + " " + std::to_string(r.rootNodeId) + " " + r.direction;
}

std::string show(const TimelineRequest& r) {
    return std::to_string(r.projectId) + " " + std::to_string(r.rootNodeId) + " sortBy=" + r.sortBy +
           " direction=" + r.direction;
}

// Decodes `text` and gives the record's summary, or "error: <message>".
template <typename Decode>
std::function<std::string(const std::string&)> decoder(Decode decode) {
    // The decode function is captured by value, so the returned function stays usable after
    // decoder() has ended. Wrapping it in std::function gives decoders with different result types
    // one common type, which lets them share a map.
    return [decode](const std::string& text) {
        auto decoded = decode(Json::parse(text));
        // The type of the decoded record picks the show overload, and the message is read only
        // when decoding failed.
        return decoded ? show(*decoded) : "error: " + decoded.error();
    };
}

struct Case {
    // Must equal a key of the decoder map, letter for letter.
    const char* record;
    const char* input;
    // The complete result, compared as a whole, so a change of wording in a decoder's message
    // fails the case.
    const char* expected;
};

// The cases also fix which of several errors is reported. Object keys are visited in byte order,
// so {"name":5,"description":7} complains about 7, as "description" sorts before "name". Missing
// fields come after wrong types: {"gridVisible":1,"zoom":"x"} reports the 1 although the id is
// absent too. Array elements are read from the front, so [1] fails on the type of its first
// element and not on its length.
TEST(RequestRecordsTest, DecodesObjectAndArrayFormsWithTheExactMessages) {
    const std::map<std::string, std::function<std::string(const std::string&)>> decoders{
        {"ProjectPayload", decoder(decode_project_payload)},
        {"ViewportPayload", decoder(decode_viewport_payload)},
        {"NodesPayload", decoder(decode_nodes_payload)},
        {"NewNodePayload", decoder(decode_new_node_payload)},
        {"TreeRequest", decoder(decode_tree_request)},
        {"TimelineRequest", decoder(decode_timeline_request)},
    };
    // The array form has no optional places: ["A"] is refused although the description may be left
    // out of an object, and null has to stand in for it. A repeated key keeps its last value, but
    // a key together with its alias, such as panX and pan_x, is a duplicate. For integers,
    // 9223372036854775808 is 2^63, one too many for i64, and is called an invalid value, while
    // 2^64 is beyond unsigned 64 bits as well and is reported as floating point. A field of type
    // f64 accepts a whole number such as 1.
    const Case cases[] = {
        // Object form: unknown keys ignored, optional values absent or null, required ones tested last.
        {"ProjectPayload", R"({"name":"A","extra":[1,2]})", R"(name="A" description=none)"},
        {"ProjectPayload", R"({"name":"A","description":null})", R"(name="A" description=none)"},
        {"ProjectPayload", R"({"name":"  A ","description":" "})", R"(name="  A " description=" ")"},
        {"ProjectPayload", R"({})", "error: missing field `name`"},
        {"ProjectPayload", R"({"name":null})", "error: invalid type: null, expected a string"},
        {"ProjectPayload", R"({"name":5,"description":7})",
         "error: invalid type: integer `7`, expected a string"},
        {"ProjectPayload", R"({"description":true})", "error: invalid type: boolean `true`, expected a string"},
        {"ProjectPayload", R"({"name":"first","name":"last"})", R"(name="last" description=none)"},
        // Array form.
        {"ProjectPayload", R"(["A",null])", R"(name="A" description=none)"},
        {"ProjectPayload", R"(["A"])", "error: invalid length 1, expected struct ProjectPayload with 2 elements"},
        {"ProjectPayload", R"([])", "error: invalid length 0, expected struct ProjectPayload with 2 elements"},
        {"ProjectPayload", R"(["A",null,1])", "error: invalid length 3, expected fewer elements in array"},
        {"ProjectPayload", R"([1])", "error: invalid type: integer `1`, expected a string"},
        // Not an object or array.
        {"ProjectPayload", "null", "error: invalid type: null, expected struct ProjectPayload"},
        {"ProjectPayload", R"("A")", "error: invalid type: string \"A\", expected struct ProjectPayload"},
        {"ViewportPayload", "false", "error: invalid type: boolean `false`, expected struct ViewportPayload"},
        {"TreeRequest", "2.5", "error: invalid type: floating point `2.5`, expected struct TreeRequest"},
        {"TimelineRequest", "null", "error: invalid type: null, expected struct TimelineRequest"},
        // Aliases, their duplicates and byte-order visiting.
        {"ViewportPayload", R"({"id":3,"zoom":1,"pan_x":-20,"pan_y":5.5,"grid_visible":false})",
         "id=3 zoom=1 pan=-20,5.5 grid=0"},
        {"ViewportPayload", R"({"id":3,"zoom":0.5,"panX":1,"panY":2,"gridVisible":true})",
         "id=3 zoom=0.5 pan=1,2 grid=1"},
        {"ViewportPayload", R"({"id":3,"zoom":1,"panX":1,"pan_x":1,"panY":2,"gridVisible":true})",
         "error: duplicate field `panX`"},
        {"ViewportPayload", R"({"id":3,"zoom":1,"panX":1,"gridVisible":true})", "error: missing field `panY`"},
        {"ViewportPayload", R"({"gridVisible":1,"zoom":"x"})", "error: invalid type: integer `1`, expected a boolean"},
        {"ViewportPayload", R"({"id":3,"zoom":"1","panX":1,"panY":2,"gridVisible":true})",
         "error: invalid type: string \"1\", expected f64"},
        {"ViewportPayload", R"([3,1,2,3,true])", "id=3 zoom=1 pan=2,3 grid=1"},
        {"ViewportPayload", R"([3,1,2,3])", "error: invalid length 4, expected struct ViewportPayload with 5 elements"},
        // Integers: fraction or exponent is floating point; beyond 2^63-1 an invalid value.
        {"TreeRequest", R"({"projectId":1.0,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1.0`, expected i64"},
        {"TreeRequest", R"({"projectId":1e3,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1000.0`, expected i64"},
        {"TreeRequest", R"({"projectId":1e-7,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1e-7`, expected i64"},
        {"TreeRequest", R"({"projectId":1e16,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1e16`, expected i64"},
        {"TreeRequest", R"({"projectId":1.5,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1.5`, expected i64"},
        {"TreeRequest", R"({"projectId":9223372036854775808,"rootNodeId":2,"direction":"down"})",
         "error: invalid value: integer `9223372036854775808`, expected i64"},
        {"TreeRequest", R"({"projectId":18446744073709551616,"rootNodeId":2,"direction":"down"})",
         "error: invalid type: floating point `1.8446744073709552e19`, expected i64"},
        {"TreeRequest", R"({"projectId":9223372036854775807,"rootNodeId":-9223372036854775808,"direction":"up"})",
         "9223372036854775807 -9223372036854775808 up"},
        {"TreeRequest", R"({"projectId":-5,"rootNodeId":2,"direction":"Sideways"})", "-5 2 Sideways"},
        {"TreeRequest", R"({"projectId":"1","rootNodeId":2,"direction":"down"})",
         "error: invalid type: string \"1\", expected i64"},
        {"TreeRequest", R"({"projectId":1,"rootNodeId":[2],"direction":"down"})",
         "error: invalid type: sequence, expected i64"},
        {"TreeRequest", R"({"projectId":1,"rootNodeId":2,"direction":{}})",
         "error: invalid type: map, expected a string"},
        {"TreeRequest", R"([1,2,"down",4])", "error: invalid length 4, expected fewer elements in array"},
        {"TimelineRequest", R"([1,2,"created","right"])", "1 2 sortBy=created direction=right"},
        {"TimelineRequest", R"([1,2,"created"])",
         "error: invalid length 3, expected struct TimelineRequest with 4 elements"},
        {"TimelineRequest", R"({"projectId":1,"rootNodeId":2,"direction":"left"})", "error: missing field `sortBy`"},
        // Strings in messages are escaped.
        {"TreeRequest", R"({"projectId":"a\"b\\c\n","rootNodeId":2,"direction":"down"})",
         R"(error: invalid type: string "a\"b\\c\n", expected i64)"},
        // Nodes: the list and its elements.
        {"NodesPayload", R"({"projectId":1,"nodes":[]})", "projectId=1 nodes=[]"},
        {"NodesPayload", R"({"projectId":1,"nodes":null})", "error: invalid type: null, expected a sequence"},
        {"NodesPayload", R"({"projectId":1,"nodes":{}})", "error: invalid type: map, expected a sequence"},
        {"NodesPayload", R"({"projectId":1})", "error: missing field `nodes`"},
        {"NodesPayload", R"({"projectId":1,"nodes":[{"path":"/a","posX":1,"posY":2.5,"notes":null,"tags":"t"}]})",
         R"(projectId=1 nodes=[{path="/a" displayName=none pos=1,2.5 generatedTag=none notes=none tags="t"}])"},
        {"NodesPayload", R"([7,[["/a","A",0,0,"tree://7::/","n",null]]])",
         R"(projectId=7 nodes=[{path="/a" displayName="A" pos=0,0 generatedTag="tree://7::/" notes="n" tags=none}])"},
        {"NodesPayload", R"({"projectId":1,"nodes":[{"path":"/a","posX":1,"posY":2},{"path":{},"posX":1,"posY":2}]})",
         "error: invalid type: map, expected a string"},
        {"NodesPayload", R"({"projectId":1,"nodes":[{"path":"/a","posX":1}]})", "error: missing field `posY`"},
        {"NodesPayload", R"({"projectId":1,"nodes":[5]})", "error: invalid type: integer `5`, expected struct NewNodePayload"},
        {"NewNodePayload", R"(["/a",null,0,0,null,null])",
         "error: invalid length 6, expected struct NewNodePayload with 7 elements"},
        {"NewNodePayload", R"({"path":"/a","posX":null,"posY":0})", "error: invalid type: null, expected f64"},
    };
    // The lookup with at() throws for a record name that is not in the map, so a misspelled case
    // cannot pass unnoticed. The input is printed with the record because many cases share one
    // name.
    for (const Case& c : cases) {
        EXPECT_EQ(decoders.at(c.record)(c.input), c.expected) << c.record << " " << c.input;
    }
}

}  // namespace
}  // namespace quillory::app
