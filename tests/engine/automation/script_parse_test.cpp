/*
 * Checks parseScript as a plain step from text to commands, with no scene or runner involved. A
 * good script yields a list whose entries carry a kind and their line in the text; a faulty one
 * yields an error that opens with the line number and the fault. The last test demands that same
 * ordinary error for input nested far too deep.
 */
#include <gtest/gtest.h>

#include "engine/automation/script.h"

using namespace engine;

TEST(ScriptParse, AcceptsEveryCommandForm) {
    const char* text = R"(# a comment line
{"wait": 0.5}
{"waitRealtime": 1}
{"waitUntil": {"scene": "menu"}, "timeout": 5}
{"waitUntil": {"object": "playbutton"}}
{"waitUntil": {"text": "score", "equals": "100"}}
{"tap": "playbutton"}
{"tap": "apple", "nth": 1}
{"tap": {"path": "Canvas/menuCanvas/Unit 1"}}
{"tapAt": [640, 360]}
{"press": "card"}
{"release": "card"}
{"press": [300, 400]}
{"release": [310.5, 390]}
{"drag": "apple", "to": "slot", "seconds": 0.4}
{"drag": "apple", "to": [10, 20]}
{"key": "Escape", "seconds": 0.1}
{"axis": {"Horizontal": -1}, "seconds": 2}
{"screenshot": "a.png"}
{"dump": "a.json"}
{"expect": {"scene": "MGL01"}}
{"set": {"muzik": 0, "name": "x"}}

{"quit": true}
)";
    auto p = parseScript(text);
    EXPECT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 22u);
    EXPECT_EQ(p.commands.front().line, 2);
    EXPECT_EQ(p.commands.back().kind, "quit");
    EXPECT_EQ(p.commands.back().line, 24);
}

TEST(ScriptParse, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"{\"wait\": -1}", "line 2: wait wants a number of seconds"},
        {"not json", "line 2: not JSON"},
        {"[1, 2]", "line 2: a command must be a JSON object"},
        {"{\"fly\": 1}", "line 2: no known command"},
        {"{\"tap\": \"a\", \"wait\": 1}", "line 2: two commands"},
        {"{\"tap\": \"a\", \"color\": 1}", "line 2: unknown field \"color\""},
        {"{\"tap\": \"a\", \"nth\": -1}", "line 2: tap nth wants an index from 0"},
        {"{\"drag\": \"a\"}", "line 2: drag wants \"to\""},
        {"{\"waitUntil\": {\"text\": \"a\"}}", "line 2: waitUntil text wants \"equals\""},
        {"{\"expect\": {\"colour\": 1}}", "line 2: expect wants one of scene, object, text"},
        {"{\"set\": {\"k\": [1]}}", "line 2: set value of k must be an int or a text"},
        {"{\"quit\": false}", "line 2: quit wants true"},
        {"{\"tapAt\": [1]}", "line 2: tapAt wants [x, y]"},
        {"{\"press\": [1, \"a\"]}", "line 2: press wants an object name or [x, y]"},
    };
    for (auto& c : cases) {
        auto p = parseScript(std::string("{\"wait\": 0}\n") + c.line + "\n");
        // rfind from position 0 can match only at the start, so this is a prefix test and the
        // parser may append detail.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << c.line << " gave: " << p.error;
    }
}

TEST(ScriptParse, DeeplyNestedLineIsABadLineNotACrash) {
    // The first text closes its brackets and is rejected for depth; the second never closes them.
    for (const std::string& nested :
         {std::string(300000, '[') + std::string(300000, ']'), std::string(300000, '[')}) {
        auto p = parseScript("{\"wait\": 0}\n{\"set\": " + nested + "}\n");
        EXPECT_EQ(p.error.rfind("line 2: not JSON", 0), 0u) << p.error.substr(0, 200);
    }
}
