// The version of the game's behaviour towards its host: which calls it makes (key reads, clock readings,
// idle waits), in which order, for the same answers. A replay is the game's calls with their answers, so it
// plays again only on a game of the same behaviour: raise this number with every change that makes the game
// call its host otherwise (the test of the stored scenarios' calls fails until it is raised).
#pragma once

inline constexpr int kBehaviourVersion = 1;
