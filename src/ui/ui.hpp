#pragma once
// Everything a view needs of the UI framework.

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
