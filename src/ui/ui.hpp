#pragma once
// Everything a view needs of the UI framework.
//
// The model: each frame a view's `render(Window&, App&)` returns an element tree built from its
// state. The window lays it out once (ui/layout.hpp), then prepaints and paints it into a Scene
// (ui/scene.hpp) that the backend draws. Nothing of the tree survives the frame except state kept
// under element ids (scroll offsets, drags) and in views. Input is dispatched against the
// hitboxes and listeners of the last painted frame: mouse events capture from the root to the
// target and bubble back; keys go to capture listeners, then key bindings resolved against the
// focused element's key contexts, then bubble listeners. View state lives on the UI thread;
// background jobs return values that are applied through weak handles (App::spawn_for).

#include "ui/action.hpp"
#include "ui/app.hpp"
#include "ui/backend.hpp"
#include "ui/channel.hpp"
#include "ui/color.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/events.hpp"
#include "ui/focus.hpp"
#include "ui/geometry.hpp"
#include "ui/keymap.hpp"
#include "ui/scene.hpp"
#include "ui/scroll.hpp"
#include "ui/style.hpp"
#include "ui/text_layout.hpp"
#include "ui/window.hpp"
