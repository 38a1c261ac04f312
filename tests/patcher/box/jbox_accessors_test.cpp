// The box half of the accessor interface: geometry for a view or by name, the two-step setters that stop at
// the first error, positions and sizes, flags through the attributes, the header's texts, and the questions
// put to the box's class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace jbox_accessors_test {

namespace {

std::vector<double> xywh(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

/* An object with a patching rectangle and no presentation one (never registered). */
struct halfbox {
    object ob;
    double rect[4];
};

plixclass *half_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxaccessors_half", nullptr, nullptr, (long)sizeof(halfbox), nullptr, 0);
        class_addattr(k, attr_offset_array_new("patching_rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               (long)offsetof(halfbox, rect)));
        return k;
    }();
    return c;
}

/* A view stand-in whose only attribute is "presentation". */
struct presview {
    object ob;
    char presentation;
};

plixclass *view_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("jboxaccessors_view", nullptr, nullptr, (long)sizeof(presview), nullptr, 0);
        class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                         (long)offsetof(presview, presentation)));
        return k;
    }();
    return c;
}

} // namespace

TEST(BoxAccessors, TheTwoStepSettersStopAtTheFirstError)
{
    auto *h = (halfbox *)object_alloc(half_class());
    ASSERT_NE(h, nullptr);
    h->rect[0] = 1;
    h->rect[1] = 2;
    h->rect[2] = 3;
    h->rect[3] = 4;
    const t_rect r = {10, 20, 30, 40};
    EXPECT_NE(jbox_set_rect((t_jbox *)h, &r), 0) << "no presentation rectangle: its error";
    EXPECT_EQ(std::vector<double>(h->rect, h->rect + 4), std::vector<double>({1, 2, 3, 4}))
        << "the patching rectangle is left";
    const t_pt pt = {5, 5};
    EXPECT_NE(jbox_set_position((t_jbox *)h, &pt), 0);
    const t_size sz = {5, 5};
    EXPECT_NE(jbox_set_size((t_jbox *)h, &sz), 0);
    EXPECT_EQ(jbox_set_rect_for_sym((t_jbox *)h, gensym("patching_rect"), &r), 0);
    t_rect back = {};
    EXPECT_EQ(jbox_get_rect_for_sym((t_jbox *)h, gensym("patching_rect"), &back), 0);
    EXPECT_EQ(xywh(back), xywh(r));
    object_free(h);
}

TEST(BoxAccessors, GeometryForAViewFollowsItsPresentationAndBothStepsLand)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *b = box_2x2(P.p, 10, 10);
    ASSERT_NE(b, nullptr);
    auto *view = (presview *)object_alloc(view_class());
    ASSERT_NE(view, nullptr);

    const t_rect pr = {50, 60, 70, 30};
    view->presentation = 1;
    EXPECT_EQ(jbox_set_rect_for_view(b, (object *)view, &pr), 0);
    t_rect got = {};
    EXPECT_EQ(jbox_get_rect_for_view(b, (object *)view, &got), 0);
    EXPECT_EQ(xywh(got), xywh(pr)) << "a presenting view: the presentation rectangle";
    view->presentation = 0;
    jbox_get_rect_for_view(b, (object *)view, &got);
    EXPECT_EQ(xywh(got), xywh(b->b_patching_rect)) << "else the patching one";
    jbox_get_rect_for_view(b, nullptr, &got);
    EXPECT_EQ(xywh(got), xywh(b->b_patching_rect)) << "a null view: the patching one";

    const t_pt at = {33, 44};
    EXPECT_EQ(jbox_set_position(b, &at), 0);
    t_pt pp = {}, pq = {};
    EXPECT_EQ(jbox_get_patching_position(b, &pp), 0);
    EXPECT_EQ(jbox_get_presentation_position(b, &pq), 0);
    EXPECT_EQ(std::vector<double>({pp.x, pp.y, pq.x, pq.y}), std::vector<double>({33, 44, 33, 44}));

    const t_size size = {80, 25};
    EXPECT_EQ(jbox_set_patching_size(b, &size), 0);
    t_size ps = {};
    EXPECT_EQ(jbox_get_patching_size(b, &ps), 0);
    EXPECT_EQ(std::vector<double>({ps.width, ps.height}), std::vector<double>({80, 25}));
    EXPECT_EQ(b->b_patching_rect.width, 80) << "through the box's own attribute";
    EXPECT_EQ(jbox_get_patching_size(nullptr, &ps), -1);
    EXPECT_EQ(jbox_get_patching_position(b, nullptr), -1);
    object_free(view);
}

TEST(BoxAccessors, FlagsAndNamesGoThroughTheAttributes)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *b = box_2x2(P.p);
    ASSERT_NE(b, nullptr);
    struct Row {
        const char *name;
        t_plixerr (*set)(t_jbox *, char);
        char (*get)(t_jbox *);
        char *field;
        bool attribute; // whether the box class has the attribute
    } rows[] = {
        {"background", jbox_set_background, jbox_get_background, &b->b_background, true},
        {"ignoreclick", jbox_set_ignoreclick, jbox_get_ignoreclick, &b->b_ignoreclick, true},
        {"mousedragdelta", jbox_set_mousedragdelta, jbox_get_mousedragdelta, &b->b_mousedragdelta, true},
        {"outline", jbox_set_outline, jbox_get_outline, &b->b_outline, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const char before = *r.field;
        for (char v : {1, 0}) {
            if (r.attribute) {
                EXPECT_EQ(r.set(b, v), 0);
                EXPECT_EQ(r.get(b), v);
                EXPECT_EQ(*r.field, v);
            } else {
                EXPECT_EQ(r.set(b, v), -1) << "no such attribute: the setter's error";
                EXPECT_EQ(r.get(b), 0) << "and the getter's nothing";
                EXPECT_EQ(*r.field, before) << "the header is not reached around the attributes";
            }
        }
        EXPECT_EQ(r.set(nullptr, 1), -1);
        EXPECT_EQ(r.get(nullptr), 0);
    }
    EXPECT_EQ(jbox_set_varname(b, gensym("knob")), 0);
    EXPECT_EQ(jbox_get_varname(b), gensym("knob"));
    EXPECT_EQ(jbox_set_fontname(b, gensym("Arial")), -1) << "this class has no font attributes";
    t_jbox *text = object_box(P.p, "pack 1 2");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(jbox_set_fontname(text, gensym("Arial")), 0);
    EXPECT_EQ(jbox_get_fontname(text), gensym("Arial"));
    EXPECT_EQ(jbox_set_hidden(b, 1), 0);
    EXPECT_EQ(jbox_get_hidden(b), 1);
    EXPECT_EQ(jbox_get_drawfirstin(b), b->b_drawfirstin);
}

TEST(BoxAccessors, TheHeaderTextsAndTheRetiredHintTracking)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *b = box_2x2(P.p);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(jbox_get_hintstring(b), "");
    EXPECT_STREQ(jbox_get_annotation(b), "");
    EXPECT_STREQ(jbox_get_hintstring(nullptr), "");
    jbox_set_hintstring(b, "turn me");
    jbox_set_annotation(b, "the gain");
    EXPECT_STREQ(jbox_get_hintstring(b), "turn me");
    EXPECT_STREQ(jbox_get_annotation(b), "the gain");
    jbox_set_prototypename(b, gensym("bright"));
    EXPECT_EQ(b->b_prototypename, gensym("bright"));

    PostCapture cap;
    EXPECT_EQ(jbox_get_hinttrack(b), 0);
    EXPECT_EQ(jbox_set_hinttrack(b, 0), 0);
    EXPECT_EQ(jbox_set_hinttrack(b, 1), -1);
    const std::string said = cap.text();
    EXPECT_NE(said.find("jbox_get_hintrack: no longer supported"), std::string::npos) << said;
    EXPECT_NE(said.find("jbox_set_hintrack: no longer supported"), std::string::npos) << said;
    EXPECT_EQ(said.find("jbox_set_hintrack", said.find("jbox_set_hintrack") + 1), std::string::npos)
        << "a zero flag says nothing";
}

TEST(BoxAccessors, WhatTheBoxUnderstandsAndHasIsAskedOfItsClass)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *b = object_box(P.p, "pack 1 2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbox_get_understanding(b, gensym("int")), 1);
    EXPECT_EQ(jbox_get_understanding(b, gensym("jboxaccessors_unknown")), 0);
    EXPECT_EQ(jbox_get_understanding(nullptr, gensym("int")), 0);
    t_jbox *plain = box_2x2(P.p, 200, 10);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(jbox_get_autocompletion(plain), nullptr) << "a class without completion";
}

} // namespace jbox_accessors_test
