/*
 * Draws a sprite or a code-made shape over the element's rect, in local units under the object's
 * world transform. draw() skips empty or fully transparent elements, then picks the routine by
 * shape, with tint and state colours applied first.
 */
#include "engine/ui/image.h"

#include "engine/render/render_context.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Rect Image::spriteRect() const {
    RectTransform* rt = findRectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    if (!preserveAspect || !sprite || sprite->rect.w <= 0 || sprite->rect.h <= 0) return r;
    float aspect = float(sprite->rect.w) / float(sprite->rect.h);
    Vec2 c = r.center();
    // A square sprite in a 200 by 100 rect: 2 > 1, so height limits it and it is drawn 100 by 100.
    if (r.w / r.h > aspect) return Rect::centered(c.x, c.y, r.h * aspect, r.h);
    return Rect::centered(c.x, c.y, r.w, r.w / aspect);
}

void Image::draw(RenderContext& ctx) {
    RectTransform* rt = findRectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color c = drawColor();
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    Affine2 m = transform().localToWorld();
    switch (shape) {
        case Shape::Sprite:
            if (sprite && sprite->texture)
                ctx.drawTexture(*sprite->texture, &sprite->rect, m, spriteRect(), c);
            else
                drawRoundedRect(ctx, m, r, 0, shade(Color::white()));
            break;
        case Shape::Panel: {
            // A copy, so tints and the pressed look last for this draw and never build up in the
            // panel field.
            PanelStyle st = panel;
            st.fill = shade(st.fill);
            st.outline = shade(st.outline);
            st.lip = shade(st.lip);
            // The shadow fades with the element but keeps its own hue, as only its alpha is
            // scaled.
            st.shadow.a *= c.a;
            if (pressedLook && st.lipHeight > 0) {
                // Pressed: the face sinks onto where its lip was.
                r.h -= st.lipHeight;
                // r.y is unchanged and y points up, so the shorter rect keeps its bottom edge and
                // its top comes down by the lip height.
                st.lipHeight = 0;
                st.shadowOffset = st.shadowOffset * 0.5f;
            }
            drawPanel(ctx, m, r, st);
            break;
        }
        case Shape::Gradient:
            drawGradientRoundedRect(ctx, m, r, panel.radius, shade(gradientFrom), shade(gradientTo),
                                    gradientDirection);
            break;
        case Shape::Ellipse:
            drawEllipse(ctx, m, r.center(), {r.w / 2, r.h / 2}, shade(panel.fill));
            break;
    }
}

}  // namespace engine
