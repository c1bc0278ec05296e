#pragma once
// Places the active children of its object in a grid of equal cells, in child order, rows
// first. It lays out again on the layout pass whenever its active children, their order, its
// settings or its rect size changed; switching the component off (setEnabled(false)) leaves the
// children where they are, so code can move them, and switching it on lays them out again.
// Each laid-out child is anchored top-left with sizeDelta = cellSize; its z is kept.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

class GridLayout : public Component {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Constraint {
        Flexible,         ///< as many columns as fit the width
        FixedColumnCount  ///< `constraintCount` columns
    };
    /// Where the block of cells sits inside the padded rect.
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
        bool operator==(const Padding&) const = default;
    };

    /// Cell and gap sizes, reference units.
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Padding padding;
    Corner startCorner = Corner::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    Alignment childAlignment = Alignment::UpperLeft;
    /// A last row with fewer cells than the others sits in the middle of the block.
    bool centreLastRow = false;

    const char* typeName() const override { return "GridLayout"; }
    void onEnable() override;
    void onDisable() override;

    /// Lays the children out now if anything changed since the last layout (the layout pass
    /// calls it; code may call it to see positions at once). True if it placed them.
    bool layoutIfNeeded();
    /// Lays the children out now.
    void layout();
    /// Forces the next layoutIfNeeded() to lay out.
    void setDirty() { dirty_ = true; }
    /// Columns and rows of the last layout.
    int columns() const { return columns_; }
    int rows() const { return rows_; }

  private:
    struct Signature {
        std::vector<const GameObject*> children;
        Vec2 cellSize, spacing, rectSize;
        Padding padding;
        Corner corner;
        Constraint constraint;
        int count;
        Alignment alignment;
        bool centreLastRow;
        bool operator==(const Signature&) const = default;
    };
    Signature signature() const;
    Signature last_;
    bool dirty_ = true;
    int columns_ = 0, rows_ = 0;
};

}  // namespace engine
