#pragma once
// The panel's system scenes, laid out for a model's screen: the system
// setup (224), the password, numeric and hexadecimal keypads (233, 234,
// 235), the confirmation a safe control can ask for ("Are you sure?",
// 236) and the messages 240 to 245 (password accepted, wrong password,
// invalid entry, below the minimum, above the maximum, communication
// error). The template projects and the demo get them from here, so that
// a new project's numeric entries, set-value buttons and passwords work on
// a panel without further work.
#include <cstdint>
#include <vector>

class TZmHMI;
class TZmModel;
class TZmSceneGroup;

// The ready-made confirmation scene of safe controls.
inline constexpr int32_t kConfirmationScene = 236;

// The IDs of the system scenes, in the order they are added.
const std::vector<int32_t>& SystemSceneIDs();
// Adds a scene group (named in the current language) with every system
// scene whose ID the project does not use yet; their texts come from the
// current language. None when the project's IDs cover them all.
TZmSceneGroup* AddSystemScenes(TZmHMI& root, const TZmModel& model);
