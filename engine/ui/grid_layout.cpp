/*
 * Arranges the active children of an object into equal cells and remembers the inputs it used.
 * layoutIfNeeded() compares a fresh signature with the one stored by the last layout() and does
 * the work only when they differ or the dirty flag is set. Placement goes through the children's
 * RectTransforms, and the grid registers itself with its own RectTransform while enabled.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void GridLayout::onEnable() {
    dirty_ = true;
    if (RectTransform* rt = RectTransform::find(gameObject())) rt->grid_ = this;
}

void GridLayout::onDisable() {
    // Clears the link only if it still points here, so another grid that has taken the slot stays
    // registered.
    if (RectTransform* rt = RectTransform::find(gameObject()); rt && rt->grid_ == this)
        rt->grid_ = nullptr;
}

GridLayout::Signature GridLayout::signature() const {
    Signature s;
    // Inactive children take no cell, so the ones after them close the gap.
    for (GameObject* ch : gameObject().children())
        if (ch->activeSelf() && !ch->isDestroyed()) s.children.push_back(ch);
    s.cellSize = cellSize;
    s.spacing = spacing;
    RectTransform* rt = RectTransform::find(gameObject());
    s.rectSize = rt ? rt->size() : Vec2{};
    s.padding = padding;
    s.corner = startCorner;
    s.constraint = constraint;
    s.count = constraintCount;
    s.alignment = childAlignment;
    s.centreLastRow = centreLastRow;
    return s;
}

bool GridLayout::layoutIfNeeded() {
    if (!isActiveAndEnabled()) return false;
    if (!dirty_ && signature() == last_) return false;
    layout();
    return true;
}

void GridLayout::layout() {
    Signature sig = signature();
    const auto& kids = sig.children;
    RectTransform* own = RectTransform::find(gameObject());
    Rect r = own ? own->rect() : Rect{};
    int n = int(kids.size());
    float availW = r.w - padding.left - padding.right;
    float availH = r.h - padding.top - padding.bottom;
    // N columns have N - 1 gaps, so one gap is added to the width before dividing: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3.
    int cols = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
    } else if (cellSize.x + spacing.x > 0) {
        // The small slack keeps an exact fit from losing a column to rounding.
        cols =
            std::max(1, int(std::floor((availW + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    }
    // Capping at the child count makes alignment measure occupied columns. The inner max keeps the
    // clamp range valid with no children.
    cols = std::clamp(cols, 1, std::max(1, n));
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
    int rows = n > 0 ? (n + cols - 1) / cols : 0;
    float reqW = cols * cellSize.x + (cols - 1) * spacing.x;
    float reqH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    // Relies on Alignment being declared row by row: MiddleRight is 5, so ax = 2 * 0.5 = 1 and ay
    // = 1 * 0.5 = 0.5.
    int a = int(childAlignment);
    float ax = float(a % 3) * 0.5f, ay = float(a / 3) * 0.5f;
    float startX = padding.left + (availW - reqW) * ax;
    float startY = padding.top + (availH - reqH) * ay;
    bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    // With 7 children in 3 columns one is left over, and a pitch of 110 shifts it by 2 * 110 * 0.5
    // = 110, the middle column. The shift is negative when filling from the right.
    const int inLastRow = n - (rows - 1) * cols;
    float lastRowShift = 0;
    if (centreLastRow && inLastRow < cols)
        lastRowShift = float(cols - inLastRow) * (cellSize.x + spacing.x) * 0.5f * (right ? -1 : 1);
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        // Tested before the flip below, because with a lower start corner the short row ends up on
        // top.
        const float shift = row == rows - 1 ? lastRowShift : 0;
        if (right) col = cols - 1 - col;
        if (lower) row = rows - 1 - row;
        float left = r.x + startX + col * (cellSize.x + spacing.x) + shift;
        float top = r.yMax() - (startY + row * (cellSize.y + spacing.y));
        GameObject& child = *const_cast<GameObject*>(kids[size_t(i)]);
        RectTransform& crt = RectTransform::of(child);
        crt.anchorMin = crt.anchorMax = {0, 1};
        crt.sizeDelta = cellSize;
        Vec3& p = child.transform().localPosition;
        // localPosition is where the pivot goes, so step from the cell's bottom-left corner by the
        // pivot's share of the cell.
        p.x = left + crt.pivot.x * cellSize.x;
        p.y = top - cellSize.y + crt.pivot.y * cellSize.y;
        // Without this, followParent() would move the child again for a resize already handled
        // here.
        crt.rememberParent();
    }
    last_ = std::move(sig);
    dirty_ = false;
    columns_ = cols;
    rows_ = rows;
}

}  // namespace engine
