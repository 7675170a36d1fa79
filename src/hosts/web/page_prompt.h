// What the page's touch buttons and its controller line are made of: the game's prompt as a JSON object
// for controls.js, the keys by name and their labels in UTF-8, the controller's help line beside it.
#pragma once

#include <string>

#include "core/events.h"
#include "core/words.h"
#include "input/input_map.h"

// {"kind":"menu","step":"runMainMenu","player":0,"computer":false,"hand":0,"length":0,"text":"...",
//  "keys":[{"key":"DOWN","meaning":"next","label":"Alas","now":true,"button":"Down"}, ...],"pad":"..."}:
// kind one of nothing, menu, question, name, runup, goon, endless; meaning one of previous, next, less,
// more, choose, goon, answer, type, erase, clear, done, step, angle, throw, leave; button the controller
// button that types the key ("" for none); pad the controller's help line.
std::string promptJson(const Prompt& prompt, const InputMap& map, const NameChooser& chooser, Language language);
// The name of a meaning as the JSON gives it.
const char* meaningName(KeyMeaning meaning);
