/*
 * Keeps the object tree and what follows from it: world placement, activity and component
 * callbacks. World maps are cached and checked on each read against the local values and the
 * parent's version, so a write needs no notice. setActive() and setParent() compare the activity
 * in the hierarchy before and after their change and send a difference down the tree, while
 * attach() and setEnabled() handle a single component. Behaviours hand tasks to the scene's
 * scheduler with themselves as owner.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"

namespace engine {

// ---- Affine2 ----

Affine2 Affine2::operator*(const Affine2& o) const {
    // The product applies o first, then this map. With this a shift by (10, 0) and o a scale by 2,
    // the point (1, 1) goes to (12, 2).
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine2 Affine2::inverse() const {
    float det = a * d - b * c;
    // A map flattened by a zero scale has no inverse; the identity avoids the division and hands
    // points back unchanged.
    if (std::fabs(det) < 1e-12f) return Affine2{};
    float inv = 1.0f / det;
    Affine2 r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The shift is undone through the inverted linear part: scale 2 with shift 10 gives -(0.5 *
    // 10) = -5, so 12 maps back to 1.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// ---- Transform ----

Affine2 Transform::localMatrix() const {
    float rz = localRotationZ * kDegToRad;
    float cz = std::cos(rz), sz = std::sin(rz);
    // Turning about y squashes x in an orthographic view (180 degrees mirrors it).
    float sx = localScale.x * std::cos(localRotationY * kDegToRad);
    float sy = localScale.y;
    Affine2 m;
    // Scale acts first, then the turn about z, then the shift. (a, b) is where the local x axis
    // goes, (c, d) the y axis.
    m.a = cz * sx;
    m.b = sz * sx;
    m.c = -sz * sy;
    m.d = cz * sy;
    m.tx = localPosition.x;
    m.ty = localPosition.y;
    return m;
}

namespace {
// Versions come from one counter, so a map made anew never repeats an older one's number.
uint64_t gNextWorldVersion = 1;
}  // namespace

const Affine2& Transform::world() const {
    const GameObject* p = owner_->parent();
    const Transform* pt = p ? &p->transform() : nullptr;
    // Brings the whole chain above up to date first; without it the parent version compared below
    // could be stale, and a moved grandparent would go unnoticed.
    if (pt) pt->world();
    if (version_ != 0 && madeParent_ == p && (!pt || madeParentVersion_ == pt->version_) &&
        madePosition_ == localPosition && madeScale_ == localScale &&
        madeRotationZ_ == localRotationZ && madeRotationY_ == localRotationY)
        return world_;
    world_ = pt ? pt->world_ * localMatrix() : localMatrix();
    madePosition_ = localPosition;
    madeScale_ = localScale;
    madeRotationZ_ = localRotationZ;
    madeRotationY_ = localRotationY;
    // Kept only for comparison and never dereferenced.
    madeParent_ = p;
    madeParentVersion_ = pt ? pt->version_ : 0;
    // A new number makes each child's next check fail, so a change spreads down as the children
    // are read.
    version_ = gNextWorldVersion++;
    ++rebuilds_;
    return world_;
}

Vec3 Transform::position() const {
    Affine2 m = localToWorld();
    float z = localPosition.z;
    // The map is planar, so depth is summed separately, untouched by scale or rotation.
    for (GameObject* p = owner_->parent(); p; p = p->parent()) z += p->transform().localPosition.z;
    return {m.tx, m.ty, z};
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_->parent();
    if (!p) {
        localPosition = world;
        return;
    }
    // Goes back through the parent's map: under a parent shifted by (10, 0) and scaled by 2, world
    // (12, 2) becomes local (1, 1). Depth is a plain difference, so world z 5 under a parent at 3
    // gives 2.
    Vec2 local = p->transform().localToWorld().inverse().apply(world.xy());
    float pz = p->transform().position().z;
    localPosition = {local.x, local.y, world.z - pz};
}

float Transform::rotationZ() const {
    // The sum is not wrapped: 350 under a parent turned by 20 gives 370.
    float r = localRotationZ;
    for (GameObject* p = owner_->parent(); p; p = p->parent()) r += p->transform().localRotationZ;
    return r;
}

Vec2 Transform::lossyScale() const {
    Vec2 s{localScale.x, localScale.y};
    for (GameObject* p = owner_->parent(); p; p = p->parent()) {
        s.x *= p->transform().localScale.x;
        s.y *= p->transform().localScale.y;
    }
    return s;
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_ || isDestroyed()) return;
    // Under an inactive parent both readings are false, so only the flag changes and no callback
    // runs; it takes effect when the parent is activated.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now) activationChanged(now);
}

void GameObject::activationChanged(bool nowActive) {
    for (auto& c : components_) {
        if (c->isDestroyed()) continue;
        if (nowActive) {
            // Awake comes before enable and is also called for a disabled component.
            scene_->componentAwake(*c);
            if (c->enabled_) scene_->componentEnable(*c);
        } else {
            scene_->componentDisable(*c);
            // Hiding an object ends its coroutines; its delayed calls go on.
            scene_->coroutines_.stopAll(c.get(), true);
        }
    }
    for (auto* ch : children_)
        if (ch->activeSelf_) ch->activationChanged(nowActive);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner must be set before the callbacks below, which may use it.
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // On an inactive object nothing is called yet; activationChanged() does it when the object
    // becomes active.
    if (activeInHierarchy() && !isDestroyed()) {
        scene_->componentAwake(*raw);
        // Awake may have destroyed the component, hence the second test.
        if (raw->enabled_ && !raw->isDestroyed()) scene_->componentEnable(*raw);
    }
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->isDescendantOf(*this)) return;  // would make a cycle
    // The world values are worked out through parent_, so they must be read before the relinking.
    Vec3 world = transform_.position();
    float worldRot = transform_.rotationZ();
    Vec2 worldScale = transform_.lossyScale();
    bool was = activeInHierarchy();

    // Objects without a parent are listed in the scene's roots, so both lists are handled alike.
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = newParent;
    (parent_ ? parent_->children_ : scene_->roots_).push_back(this);

    if (worldPositionStays) {
        // As a root, the object takes its world values as local ones.
        Vec2 ps = parent_ ? parent_->transform_.lossyScale() : Vec2{1, 1};
        float pr = parent_ ? parent_->transform_.rotationZ() : 0;
        // World rotation 30 under a parent at 90 becomes -60; below, world scale 2 under a parent
        // scale of 4 becomes 0.5.
        transform_.localRotationZ = worldRot - pr;
        // Under a zero scale no local value can restore the old size, so the local scale is left
        // alone.
        if (ps.x != 0) transform_.localScale.x = worldScale.x / ps.x;
        if (ps.y != 0) transform_.localScale.y = worldScale.y / ps.y;
        transform_.setPosition(world);
    }
    bool now = activeInHierarchy();
    // Called last, so that the callbacks find the object linked and placed.
    if (was != now) activationChanged(now);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void GameObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The index counts without this object, which has just been taken out: in A, B, C, moving A to
    // 1 gives B, A, C.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void GameObject::setAsLastSibling() {
    // Any index past the end is clamped to the last place.
    setSiblingIndex(1 << 30);
}
void GameObject::setAsFirstSibling() {
    setSiblingIndex(0);
}

namespace {
// Path lookup that tries every child with a matching name, so "Canvas/card/label" finds the
// label under whichever "card" has one.
GameObject* findPath(const std::vector<GameObject*>& level, std::string_view path,
                     bool activeOnly) {
    size_t slash = path.find('/');
    // Without a slash this takes the whole path, which is then the last segment.
    std::string_view seg = path.substr(0, slash);
    for (auto* ch : level) {
        if (ch->isDestroyed() || ch->name != seg) continue;
        if (activeOnly && !ch->activeSelf()) continue;
        if (slash == std::string_view::npos) return ch;
        if (auto* g = findPath(ch->children(), path.substr(slash + 1), activeOnly)) return g;
    }
    return nullptr;
}
}  // namespace

GameObject* GameObject::findChild(std::string_view path) const {
    // An empty path would otherwise match a child with an empty name.
    if (path.empty()) return nullptr;
    return findPath(children_, path, false);
}

GameObject* GameObject::findPathFrom(const std::vector<GameObject*>& level, std::string_view path,
                                     bool activeOnly) {
    if (path.empty()) return nullptr;
    return findPath(level, path, activeOnly);
}

bool GameObject::isDescendantOf(const GameObject& other) const {
    // Starts at the parent, so an object is not its own descendant; setParent() tests for itself
    // separately.
    for (const GameObject* g = parent_; g; g = g->parent_)
        if (g == &other) return true;
    return false;
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name + "/" + p;
    return p;
}

// ---- Component ----

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !isDestroyed() && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // The flag is kept even while the object is inactive, and activationChanged() reads it later.
    if (!owner_ || isDestroyed() || !owner_->activeInHierarchy()) return;
    if (on) {
        owner_->scene().componentAwake(*this);
        owner_->scene().componentEnable(*this);
    } else {
        owner_->scene().componentDisable(*this);
    }
}

// ---- Behaviour ----

CoroutineId Behaviour::startCoroutine(Task task) {
    Scene& s = scene();
    // Returning here destroys the task, and its frame with it, before any step has run.
    if (s.tearingDown_ || isDestroyed()) return 0;
    // Like an inactive object, a hidden one cannot start coroutines: nothing would run them.
    if (!gameObject().activeInHierarchy()) return 0;
    return s.coroutines().start(this, std::move(task));
}

void Behaviour::stopCoroutine(CoroutineId id) {
    scene().coroutines().stop(id);
}

void Behaviour::stopAllCoroutines() {
    // The flag spares calls made by invoke(); cancelInvokes() ends those.
    scene().coroutines().stopAll(this, true);
}

CoroutineId Behaviour::invoke(std::function<void()> fn, double delaySec) {
    Scene& s = scene();
    if (s.tearingDown_ || isDestroyed()) return 0;
    // The function and delay are parameters, not captures: a coroutine keeps its parameters in its
    // frame, while captures would be gone with this lambda when invoke() returns.
    auto call = [](std::function<void()> f, double d) -> Task {
        co_await wait(d);
        f();
    };
    // Even with a delay of 0, f runs in a later frame, never inside invoke().
    CoroutineId id = s.coroutines().start(this, call(std::move(fn), delaySec), true);
    invokes_.push_back(id);
    return id;
}

void Behaviour::cancelInvokes() {
    // Ids of calls that have already run match no entry, since the scheduler counts ids upwards.
    for (auto id : invokes_) scene().coroutines().stop(id);
    invokes_.clear();
}

size_t Behaviour::runningCoroutines() const {
    // Pending invoke() calls are counted too.
    return gameObject().scene().coroutines().countFor(this);
}

}  // namespace engine
