/*
 * Owns the game objects and takes their components through awake, onEnable, start, the update
 * phases, onDisable and onDestroy. Flags on each component record which callbacks have run, so
 * enabling, disabling or destroying it again does not repeat them. Destruction has two steps:
 * destroy() only marks or schedules, and flushDestroyed later runs the callbacks and frees the
 * memory. Pointers collected for an update pass therefore survive a destroy() made during it.
 * While the scene is dormant no component is awoken; wake() does that for the whole tree.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    tearingDown_ = true;
    // Coroutine frames first: they may hold pointers into the objects.
    coroutines_.stopAll(nullptr);
    for (auto& e : objects_)
        for (auto& c : e->components_) coroutines_.stopAll(c.get());
    coroutines_.sweep();
    // Components hear onDisable/onDestroy while every object still exists.
    for (auto& o : objects_)
        for (auto& c : o->components_) {
            componentDisable(*c);
            if (c->awoken_) {
                // Cleared before the call, so onDestroy cannot run a second time.
                c->awoken_ = false;
                c->onDestroy();
            }
        }
    objects_.clear();
    roots_.clear();
    // Services go last (a collider's onDestroy above may still talk to the physics world),
    // newest first.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        // serviceOrder_ holds only plain pointers, so the owning entry is looked up by address.
        // reset() frees the service but leaves the entry in place, which keeps the container
        // unchanged during the loops.
        for (auto& [k, v] : services_)
            if (v.get() == *it) {
                v.reset();
                break;
            }
    }
    services_.clear();
}

// objects_ owns the object, while the parent's children_ or roots_ holds a plain pointer to it.
// flushDestroyed must therefore unlink an object before freeing it.
GameObject& Scene::createObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    } else {
        roots_.push_back(&ref);
    }
    return ref;
}

GameObject& Scene::instantiate(const Template& tmpl, Vec3 position, float rotationZ,
                               GameObject* parent) {
    GameObject& obj = tmpl(*this);
    if (parent) obj.setParent(parent, false);
    // Converts the wanted rotation to a local one, so the parent must be set first: 90 under a
    // parent turned by 30 gives 60.
    obj.transform().localRotationZ =
        rotationZ - (obj.parent() ? obj.parent()->transform().rotationZ() : 0);
    obj.transform().setPosition(position);
    return obj;
}

void Scene::markSubtreeDestroyed(GameObject& obj) {
    // An object already marked ends the descent, as its children were marked along with it.
    if (obj.isDestroyed()) return;
    obj.markDestroyed();
    // Tells flushDestroyed that there are objects to process.
    anyDestroyed_ = true;
    for (auto* ch : obj.children_) markSubtreeDestroyed(*ch);
}

void Scene::destroy(GameObject& obj, double delaySec) {
    if (delaySec > 0) {
        double at = Time::time() + delaySec;
        // A negative destroyAt_ means nothing is scheduled, and the earliest time wins: with 15
        // set, a call at time 11 with delay 2 moves it to 13, but one with delay 8 changes
        // nothing.
        if (obj.destroyAt_ < 0 || at < obj.destroyAt_) obj.destroyAt_ = at;
        return;
    }
    markSubtreeDestroyed(obj);
}

void Scene::destroy(Component& c) {
    // Keeps a component from entering the pending list twice.
    if (c.isDestroyed()) return;
    c.markDestroyed();
    pendingComponentDestroy_.push_back(&c);
}

GameObject* Scene::find(std::string_view path) const {
    if (path.find('/') != std::string_view::npos) {
        GameObject* g = GameObject::findPathFrom(roots_, path, true);
        return g && g->activeInHierarchy() ? g : nullptr;
    }
    GameObject* found = nullptr;
    // Depth first, parents before children, so the first match in tree order wins. An inactive or
    // destroyed object hides its whole subtree.
    std::function<bool(GameObject*)> visit = [&](GameObject* g) {
        if (g->isDestroyed() || !g->activeSelf_) return false;
        if (g->name == path) {
            found = g;
            return true;
        }
        for (auto* ch : g->children_)
            if (visit(ch)) return true;
        return false;
    };
    for (auto* r : roots_)
        if (visit(r)) break;
    return found;
}

void Scene::forEach(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
        if (g->isDestroyed()) return;
        if (!includeInactive && !g->activeSelf_) return;
        fn(*g);
        // Walks by index and reads the size each time, because fn may add children; an iterator
        // could be left dangling when the vector grows.
        for (size_t i = 0; i < g->children_.size(); ++i) visit(g->children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) visit(roots_[i]);
}

std::vector<GameObject*> Scene::findAll(std::string_view name) const {
    std::vector<GameObject*> out;
    forEach([&](GameObject& g) {
        if (g.name == name) out.push_back(&g);
    });
    return out;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEach([&](GameObject& g) {
        // forEach cannot be stopped early, so the test on found keeps the first match.
        if (!found && g.tag == tag) found = &g;
    });
    return found;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEach([&](GameObject& g) {
        if (g.tag == tag) out.push_back(&g);
    });
    return out;
}

void Scene::wake() {
    if (!dormant_) return;
    // Must be cleared before the loop, since componentAwake does nothing while it is set.
    dormant_ = false;
    std::vector<GameObject*> order;
    forEach([&](GameObject& g) { order.push_back(&g); });
    for (GameObject* g : order) {
        // Checked again for each object, because a callback of an earlier one may have destroyed
        // or deactivated it.
        if (g->isDestroyed() || !g->activeInHierarchy()) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            componentAwake(c);
            if (c.enabled_) componentEnable(c);
        }
    }
}

void Scene::componentAwake(Component& c) {
    if (dormant_ || c.awoken_ || c.isDestroyed()) return;
    // Set before the call, so awake() cannot be entered again from inside itself.
    c.awoken_ = true;
    c.awake();
}

void Scene::componentEnable(Component& c) {
    if (c.enabledCalled_ || c.isDestroyed() || !c.awoken_) return;
    c.enabledCalled_ = true;
    c.onEnable();
    // start() is left to runStarts. A component enabled twice before that may be queued twice, but
    // started_ lets only one entry through.
    if (!c.started_) pendingStart_.push_back(&c);
}

void Scene::componentDisable(Component& c) {
    // Pairs the callbacks: onDisable runs only after an onEnable that has not yet been answered.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void Scene::runStarts() {
    // start() may enable further components, which land in the emptied queue and are handled by
    // the next pass of this loop.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : batch) {
            // An inactive component leaves the queue without starting; componentEnable queues it
            // again later because started_ is still false.
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->start();
        }
    }
}

void Scene::snapshotComponents(std::vector<Component*>& out) const {
    out.clear();
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
        if (g->isDestroyed() || !g->activeSelf_) return;
        // Components that have not started are left out, so one enabled in the middle of a frame
        // gets no update calls until runStarts has reached it.
        for (auto& c : g->components_)
            if (c->enabled_ && c->started_ && !c->isDestroyed()) out.push_back(c.get());
        for (auto* ch : g->children_) visit(ch);
    };
    for (auto* r : roots_) visit(r);
}

void Scene::fixedUpdate(float dtSec) {
    runStarts();
    std::vector<Component*> list;
    snapshotComponents(list);
    for (Component* c : list)
        if (c->isActiveAndEnabled()) c->fixedUpdate();
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->afterFixedUpdate(dtSec);
}

void Scene::update() {
    runStarts();
    snapshotComponents(snapshot_);
    // The loop walks a copy, so refilling snapshot_ during the pass cannot disturb it.
    auto list = snapshot_;
    for (Component* c : list)
        if (c->isActiveAndEnabled()) c->update();
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->afterUpdate();
    firstUpdateDone_ = true;
}

void Scene::runCoroutines() {
    coroutines_.tick();
}

void Scene::lateUpdate() {
    std::vector<Component*> list;
    // runStarts is not called here, so a component enabled during update() gets its first
    // lateUpdate only after a later runStarts.
    snapshotComponents(list);
    for (Component* c : list)
        if (c->isActiveAndEnabled()) c->lateUpdate();
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->afterLateUpdate();
}

void Scene::endOfFrame() {
    coroutines_.tickEndOfFrame();
}

// Runs the final callbacks but frees nothing; flushDestroyed does that once all marked objects
// have been through here.
void Scene::destroyNow(GameObject& obj) {
    for (auto& c : obj.components_) {
        coroutines_.stopAll(c.get());
        componentDisable(*c);
        if (c->awoken_) {
            c->awoken_ = false;  // onDestroy runs once
            c->onDestroy();
        }
    }
}

void Scene::flushDestroyed() {
    double now = Time::time();
    for (auto& o : objects_)
        if (o->destroyAt_ >= 0 && now + 1e-6 >= o->destroyAt_) markSubtreeDestroyed(*o);

    // Single components first.
    while (!pendingComponentDestroy_.empty()) {
        // Handlers may destroy more components; these go into the emptied list and are taken by
        // the next pass.
        auto batch = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : batch) {
            coroutines_.stopAll(c);
            componentDisable(*c);
            if (c->awoken_) {
                c->awoken_ = false;
                c->onDestroy();
            }
        }
        coroutines_.sweep();
        // Freed only after the callbacks of the whole batch, so handlers can still reach the
        // others. The pendingStart_ entry goes first, or runStarts would later use a freed
        // pointer.
        for (Component* c : batch) {
            pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c),
                                pendingStart_.end());
            auto& list = c->owner_->components_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
    }

    // onDestroy handlers may destroy more objects; repeat until nothing new is marked.
    int rounds = 0;
    // The limit stops handlers that keep destroying objects from hanging the frame. If it is
    // reached, anyDestroyed_ stays set and the next flush carries on.
    while (anyDestroyed_ && rounds++ < 16) {
        anyDestroyed_ = false;
        std::vector<GameObject*> doomed;
        for (auto& o : objects_)
            if (o->isDestroyed()) doomed.push_back(o.get());
        // After a repeat, doomed holds the earlier objects again; their flags are already cleared,
        // so their callbacks do not run twice.
        for (GameObject* g : doomed) destroyNow(*g);
        coroutines_.sweep();
        if (anyDestroyed_) continue;  // handlers marked more: run their callbacks first
        for (GameObject* g : doomed) {
            // Unlinks the object from a surviving parent or from roots_. If the parent is doomed
            // too, its child list disappears with it and needs no change.
            auto& from = g->parent_ && !g->parent_->isDestroyed() ? g->parent_->children_ : roots_;
            if (!g->parent_ || !g->parent_->isDestroyed())
                from.erase(std::remove(from.begin(), from.end(), g), from.end());
            for (auto& c : g->components_)
                pendingStart_.erase(
                    std::remove(pendingStart_.begin(), pendingStart_.end(), c.get()),
                    pendingStart_.end());
        }
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                      [](const auto& o) { return o->isDestroyed(); }),
                       objects_.end());
    }
}

// Runs one frame's phases in order, without fixedUpdate. flushDestroyed comes last, so objects
// destroyed in a phase stay in memory until then.
void Scene::tickForTest() {
    update();
    runCoroutines();
    lateUpdate();
    endOfFrame();
    flushDestroyed();
}

}  // namespace engine
