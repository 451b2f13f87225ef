/*
 * Routes pointers and typing to the interface tree and turns the same tree into a draw list.
 * BeginFrame takes up screen changes and then feeds the frame's input through the Inject methods;
 * EndFrame draws the live canvases in sort order. Hit tests walk canvases and children in the
 * reverse of the drawing order, so what is drawn on top is hit first. Each pointer keeps the
 * targets found at its press until release, held with life tokens because handlers may destroy
 * controls or change the pointer map while an event is being delivered.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiNodeUtil.h"
#include "platform/ui/UiScrollList.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

namespace {

bool GroupBlocksPointers(const Node* n) {
  // One live group with either flag off is enough, and since RaycastNode stops there, the whole
  // subtree is out of reach.
  return AnyLive<UiGroup>(n, [](UiGroup* g) { return !g->interactable || !g->blocksRaycasts; });
}

Rect2D Scaled(const Rect2D& r, float s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }

Rect2D NodeRect(const Node* n, const Rect2D& parent, bool isRoot) {
  // Only the root climbs to its canvas; deeper nodes lay out in the rectangle handed down, which
  // spares a climb per node.
  if (isRoot) return UiCanvasRectOf(n);
  if (auto* r = n->GetComponent<UiRect>()) return r->Layout(parent);
  return parent;
}

bool ClipsChildren(const Node* n) {
  return AnyLive<UiScrollList>(n, [](UiScrollList*) { return true; });
}

// Returns the topmost node under the point. Children are tried last to first and before the node
// itself, because later children are drawn over earlier ones and over their parent. A child may
// stick out of its parent and still be hit, unless the parent clips.
Node* RaycastNode(Node* n, const Rect2D& parent, float scale, Vec2 p, bool isRoot) {
  if (!n->ActiveInHierarchy()) return nullptr;
  if (!isRoot && n->GetComponent<Canvas>()) return nullptr;  // a canvas of its own is routed on its own
  if (GroupBlocksPointers(n)) return nullptr;
  Rect2D rect = NodeRect(n, parent, isRoot);
  Rect2D px = Scaled(rect, scale);
  // Rows scrolled out of view are not drawn, so they must not be hit either.
  if (ClipsChildren(n) && !px.Contains(p)) return nullptr;
  for (size_t i = n->ChildCount(); i-- > 0;)
    if (Node* hit = RaycastNode(n->Child(i), rect, scale, p, false)) return hit;
  if (px.Contains(p) && AnyLive<UiGraphic>(n, [](UiGraphic* g) { return g->raycastTarget; })) return n;
  return nullptr;
}

/// First live component from `n` up (to its canvas) that implements H.
template <class H>
H* FindUp(Node* n) {
  // The canvas node's own components are searched too before the loop stops there.
  for (; n; n = n->parent()) {
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
      Component* c = n->ComponentAt(i);
      if (!c->IsLive()) continue;
      if (auto* h = dynamic_cast<H*>(c)) return h;
    }
    if (n->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// The keyboard and gamepad focus: a bright frame just outside the control, over its graphics, so it
// shows on any control style (a hover tint alone is barely seen on dark panels).
const Color kFocusFrame{1.0f, 0.82f, 0.25f, 1.0f};
constexpr float kFocusWidth = 5.0f, kFocusGap = 4.0f;

void DrawFocusFrame(const Rect2D& r, UiDrawContext& ctx) {
  const float g = kFocusGap, w = kFocusWidth;
  // A 100 x 50 control at (10, 10) gets an outer frame at (1, 1) of 118 x 68. The upright sides
  // are shortened by both bar widths, so the corners are not painted twice, which would show when
  // the frame is translucent.
  const Rect2D o{r.x - g - w, r.y - g - w, r.w + 2 * (g + w), r.h + 2 * (g + w)};
  const Rect2D sides[] = {{o.x, o.y, o.w, w}, {o.x, o.y + o.h - w, o.w, w}, {o.x, o.y + w, w, o.h - 2 * w},
                          {o.x + o.w - w, o.y + w, w, o.h - 2 * w}};
  Color c = kFocusFrame;
  c.a *= ctx.alpha;
  for (const Rect2D& s : sides) ctx.list.AddRect(ctx.ToScreen(s), c);
}

void DrawNode(Node* n, const Rect2D& parent, UiDrawContext& ctx, float alpha, bool isRoot) {
  if (!n->ActiveInHierarchy()) return;
  if (!isRoot && n->GetComponent<Canvas>()) return;
  // Multiplies in every live group on the node. minAlpha is a floor only while something is still
  // visible: 0.5 from above times 0.4 gives 0.2, lifted to 0.3 by a minAlpha of 0.3, but a product
  // of 0 stays 0 and hides the subtree.
  AnyLive<UiGroup>(n, [&](UiGroup* g) {
    alpha *= Clamp01(g->alpha);
    if (alpha > 0.0f) alpha = std::max(alpha, Clamp01(g->minAlpha));
    return false;
  });
  if (alpha <= 0.0f) return;
  Rect2D rect = NodeRect(n, parent, isRoot);
  ctx.alpha = alpha;
  AnyLive<UiGraphic>(n, [&](UiGraphic* g) {
    g->Draw(ctx, rect);
    return false;
  });
  bool clip = ClipsChildren(n);
  if (clip) ctx.list.PushClip(ctx.ToScreen(rect));
  for (size_t i = 0; i < n->ChildCount(); ++i) DrawNode(n->Child(i), rect, ctx, alpha, false);
  if (clip) ctx.list.PopClip();
  // Drawing the children overwrote ctx.alpha. The frame also comes after PopClip, since it lies
  // outside the rectangle a scroll list clips to.
  ctx.alpha = alpha;
  AnyLive<UiSelectable>(n, [&](UiSelectable* s) {
    if (s->IsFocused()) DrawFocusFrame(rect, ctx);
    return s->IsFocused();
  });
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}
UiSystem::~UiSystem() = default;

void UiSystem::BeginFrame(Engine& e) {
  if (auto* dev = e.FindSystem<Device>()) {
    Vec2 size = dev->ScreenSize();
    Rect2D safe = dev->SafeArea();
    float dpi = dev->Dpi();
    // Compared field by field so that SetScreen runs only on a change.
    if (size != screen_ || dpi != dpi_ || safe.x != safeArea_.x || safe.y != safeArea_.y || safe.w != safeArea_.w ||
        safe.h != safeArea_.h)
      SetScreen(size, dpi, safe);
  }
  RouteInput(e);
}

void UiSystem::RouteInput(Engine& e) {
  auto* in = e.FindSystem<Input>();
  if (!in) return;
  // The frame's typing belongs to the field that had the keyboard when the frame began.
  if (focused_ && !in->TextInput().empty()) InjectText(in->TextInput());
  // Keys follow the text, so characters typed in the same frame as Enter reach the field before
  // the edit ends.
  if (in->GetKeyDown(Key::Backspace)) InjectKey(UiKey::Backspace);
  if (in->GetKeyDown(Key::Return)) InjectKey(UiKey::Enter);
  if (in->GetKeyDown(Key::Escape)) InjectKey(UiKey::Escape);
  // Copy: handlers may start or end presses of their own.
  std::vector<zel::Pointer> list = in->Pointers();
  bool mouseListed = false;
  for (const auto& p : list) {
    mouseListed |= p.id == kMousePointerId;
    bool known = IsPointerDown(p.id);
    switch (p.phase) {
      case TouchPhase::Began:
      case TouchPhase::Moved:
        // A press first seen when already moving starts where it began: pressed at (100, 100) and
        // now at (130, 100), it sends a Down at 100 and then a Move of 30.
        if (!known) InjectPointer(p.id, PointerPhase::Down, p.pressPosition);
        if (p.position != p.pressPosition || known) InjectPointer(p.id, PointerPhase::Move, p.position);
        break;
      case TouchPhase::Stationary:
        break;  // a press this system never saw begin is not taken up halfway
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        // A tap can begin and end within one frame: the press still happens first.
        if (!known) InjectPointer(p.id, PointerPhase::Down, p.pressPosition);
        InjectPointer(p.id, p.phase == TouchPhase::Ended ? PointerPhase::Up : PointerPhase::Cancel, p.position);
        break;
    }
  }
  // The mouse hovers between clicks.
  Vec2 mouse = in->MousePosition();
  // Skipped while the mouse is in the pointer list, as the loop has already sent its position.
  if (!mouseListed && mouse != lastMouse_ && in->mouseAsPointer) InjectPointer(kMousePointerId, PointerPhase::Move, mouse);
  lastMouse_ = mouse;
}

void UiSystem::EndFrame(Engine& e) {
  auto* rs = e.FindSystem<RenderSystem>();
  if (rs && rs->HasGpu()) BuildDrawList(rs->Overlay());
}

void UiSystem::SetScreen(Vec2 sizePx, float dpi, Rect2D safeArea) {
  // Written as a negated test so that NaN is refused as well as zero and negative sizes.
  if (!(sizePx.x > 0.0f) || !(sizePx.y > 0.0f)) {
    Log::Warning("Tamanho de tela inválido ignorado");
    return;
  }
  screen_ = sizePx;
  dpi_ = dpi > 0.0f ? dpi : 0.0f;
  safeArea_ = safeArea;
}

// ---- pointers ----

Node* UiSystem::Raycast(Vec2 position) const {
  auto canvases = SortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* c = *it;
    if (Node* hit = RaycastNode(c->node(), {}, c->ScaleFactor(), position, true)) return hit;
  }
  return nullptr;
}

bool UiSystem::IsPointerDown(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down;
}

// Single entry for pointer events, whether from RouteInput or from a direct caller. Handlers run
// in the middle of it and may inject events themselves, so the entry is looked up again by id
// after they have run.
void UiSystem::InjectPointer(int id, PointerPhase phase, Vec2 position) {
  Pointer& p = pointers_[id];
  p.id = id;
  PointerEvent e;
  e.id = id;
  e.position = position;
  switch (phase) {
    case PointerPhase::Down: {
      if (p.down) {  // a second down without an up: finish the first press
        PointerEvent end = e;
        end.position = p.position;
        end.pressPosition = p.pressPosition;
        end.cancelled = true;
        Release(p, end);
      }
      Node* hit = Raycast(position);
      p.down = true;
      p.position = p.pressPosition = position;
      e.pressPosition = position;
      // The three targets are searched separately, each climbing from the hit node. A press on a
      // button inside a scroll list can thus go to the button while its drags go to the list.
      auto* press = FindUp<PointerDownHandler>(hit);
      auto* release = FindUp<PointerUpHandler>(hit);
      auto* drag = FindUp<DragHandler>(hit);
      p.press = {press, press ? press->AliveToken() : std::weak_ptr<const void>()};
      p.release = {release, release ? release->AliveToken() : std::weak_ptr<const void>()};
      p.drag = {drag, drag ? drag->AliveToken() : std::weak_ptr<const void>()};
      // Touching anything but the field being edited ends the edit.
      if (focused_ && (!hit || !hit->IsChildOf(focused_->node()))) Focus(nullptr);
      UpdateHover(p, hit, e);
      // Hover handlers have just run, so the target is read afresh, and copied because
      // OnPointerDown may change the entry too.
      auto target = pointers_[id].press;
      if (auto* h = target.get()) h->OnPointerDown(e);
      break;
    }
    case PointerPhase::Move: {
      e.delta = position - p.position;
      e.pressPosition = p.pressPosition;
      p.position = position;
      UpdateHover(p, Raycast(position), e);
      auto it = pointers_.find(id);
      // A hovering mouse or an event without movement drags nothing. Otherwise there is no
      // threshold: the smallest step of a held pointer is a drag.
      if (it == pointers_.end() || !it->second.down || e.delta == Vec2(0.0f)) break;
      auto target = it->second.drag;
      if (auto* d = target.get()) d->OnDrag(e);
      break;
    }
    case PointerPhase::Up:
    case PointerPhase::Cancel: {
      e.cancelled = phase == PointerPhase::Cancel;
      e.pressPosition = p.pressPosition;
      if (p.down && position != p.position) {  // the last step of the drag comes before the release
        PointerEvent step = e;
        step.delta = position - p.position;
        step.cancelled = false;
        p.position = position;
        auto target = p.drag;
        if (auto* d = target.get()) d->OnDrag(step);
      }
      // The drag handler above may have removed this pointer.
      auto it = pointers_.find(id);
      if (it == pointers_.end()) break;
      it->second.position = position;
      if (it->second.down) Release(it->second, e);
      // Sends the exits that are due and then forgets the finger. The mouse entry stays, so its
      // hover survives the click.
      if (id != kMousePointerId) {  // a lifted finger hovers nothing
        it = pointers_.find(id);
        if (it != pointers_.end()) UpdateHover(it->second, nullptr, e);
        pointers_.erase(id);
      }
      break;
    }
  }
}

// Ends the press before telling the target, so a handler that asks IsPointerDown or injects events
// finds the pointer up. After OnPointerUp `p` may no longer exist and must not be touched.
void UiSystem::Release(Pointer& p, const PointerEvent& e) {
  auto target = p.release;
  p.down = false;
  p.press = {};
  p.release = {};
  p.drag = {};
  if (auto* h = target.get()) h->OnPointerUp(e);
}

void UiSystem::CancelAllPointers() {
  // Gathered first, because each cancel erases entries from the map and would break the loop over
  // it.
  std::vector<std::pair<int, Vec2>> down;
  for (auto& [id, p] : pointers_)
    if (p.down) down.emplace_back(id, p.position);
  for (auto& [id, pos] : down) InjectPointer(id, PointerPhase::Cancel, pos);
}

// Compares the controls under the pointer now, from the hit node up to its canvas, with those of
// the last call. Going from one button to its neighbour in the same panel exits the first and
// enters the second, while a handler on the panel hears nothing. A null `hit` exits them all.
void UiSystem::UpdateHover(Pointer& p, Node* hit, const PointerEvent& e) {
  std::vector<Bound<PointerTarget>> now;
  for (Node* n = hit; n; n = n->parent()) {
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
      Component* c = n->ComponentAt(i);
      if (!c->IsLive()) continue;
      if (dynamic_cast<PointerEnterHandler*>(c) || dynamic_cast<PointerExitHandler*>(c)) {
        auto* t = dynamic_cast<PointerTarget*>(c);
        now.push_back({t, t->AliveToken()});
      }
    }
    if (n->GetComponent<Canvas>()) break;
  }
  auto contains = [](const std::vector<Bound<PointerTarget>>& list, PointerTarget* t) {
    for (auto& b : list)
      if (b.get() == t) return true;
    return false;
  };
  std::vector<Bound<PointerTarget>> before = std::move(p.hover);
  // Stored before any handler runs, so a nested call compares against the new state.
  p.hover = now;
  // Exits first, innermost first; then enters, outermost first.
  for (auto& b : before) {
    PointerTarget* t = b.get();
    if (!t || contains(now, t)) continue;
    if (auto* h = dynamic_cast<PointerExitHandler*>(t)) h->OnPointerExit(e);
  }
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    PointerTarget* t = it->get();
    if (!t || contains(before, t)) continue;
    if (auto* h = dynamic_cast<PointerEnterHandler*>(t)) h->OnPointerEnter(e);
  }
}

// ---- text input ----

void UiSystem::Focus(UiInputField* field) {
  if (focused_ == field) return;
  UiInputField* old = focused_;
  // Switched before EndEdit and BeginEdit, so a nested Focus call from either sees the new field.
  focused_ = field;
  if (old) old->EndEdit();
  if (field) field->BeginEdit();
  // Going straight from one field to another leaves text input running and raises no event.
  if ((old != nullptr) == (focused_ != nullptr)) return;
  bool on = focused_ != nullptr;
  if (auto* in = engine_.FindSystem<Input>()) on ? in->StartTextInput() : in->StopTextInput();
  onTextInputChanged.Invoke(on);
}

void UiSystem::InjectText(const std::string& utf8) {
  if (focused_) focused_->AppendText(utf8);
}

void UiSystem::InjectKey(UiKey key) {
  if (!focused_) return;
  switch (key) {
    case UiKey::Backspace: focused_->Backspace(); break;
    case UiKey::Enter:
    case UiKey::Escape: Focus(nullptr); break;
  }
}

// ---- drawing ----

const Font* UiSystem::font() {
  if (fontOverride_) return fontOverride_;
  // The flag makes a failed load final: one warning, then null on later calls instead of a retry
  // each time.
  if (!font_ && !fontTried_) {
    fontTried_ = true;
    auto r = Font::SharedDefault();
    if (r) {
      font_ = std::move(r.value());
    } else {
      Log::Warning("Fonte da interface indisponível: " + r.error());
    }
  }
  return font_.get();
}

void UiSystem::BuildDrawList(DrawList2D& out) {
  UiDrawContext ctx{out, *this, 1.0f, screen_.y, 1.0f};
  for (Canvas* c : SortedCanvases()) {
    ctx.scale = c->ScaleFactor();
    DrawNode(c->node(), {}, ctx, 1.0f, true);
  }
}

// ---- registration ----

void UiSystem::Add(Canvas* c) {
  // A canvas listed twice would be drawn twice.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Remove(Canvas* c) { std::erase(canvases_, c); }

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  for (auto* c : canvases_)
    if (c->IsLive()) out.push_back(c);
  // Stable, so canvases of equal sortOrder keep the order they were added in: the later one is
  // drawn on top and, as Raycast goes backwards, hit first.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

}  // namespace zel
