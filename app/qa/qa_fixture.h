#pragma once
// "qaFixture": a scene that exercises the QA interface (buttons, a changing text, a grid, a
// draggable card, a coroutine with waits, a time-scale freeze). Reached only with --scene.
namespace qa {

/// Registers the scene "qaFixture".
void registerQaFixture();

}  // namespace qa
