// Editing tracks and the shooter with the pointer, the right button and the keys.
#include <cmath>

#include "EditorFixture.h"
#include "editor/TrackPath.h"
#include "editor/core/MeshCreator.h"

namespace {

using namespace pellix;
using namespace pellix::test;
using PellixEditor::HandleKind;

// Every test here starts from the unsaved template level, so anchor positions and counts are known
// before the first edit.
class Editing : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        Open();
        editor->NewLevel();  // the template: one track of three anchors
        Step(1);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // index anchors 0 to 2 without checking first.
        ASSERT_EQ(Anchors(0).size(), 3u);
    }
};

// The pairs at 0.2 and 0.3 bracket the delete radius. Outside it the click adds an anchor at
// whichever end of the track is closer: 0.3 past the middle anchor is the board point (2.3, 0),
// which lies 4.83 from the exit and 5.66 from the entrance, so the new anchor gets index 3.
TEST_F(Editing, RightClickDeletesANearAnchorAndOtherwiseAddsAtTheNearerEnd) {
    const auto a = Anchors(0);  // (-2.5, 3), (2, 0), (-2.5, 0.5)
    const struct {
        const char* what;
        Vector3 click;
        size_t anchors;
        int newAnchor;  // index of the added anchor, -1 none
    } cases[] = {
        {"0.2 from the middle anchor deletes it", a[1] + Vector3(0.2f, 0, 0), 2, -1},
        {"0.2 from the entrance deletes it", a[0] + Vector3(0, 0, 0.2f), 2, -1},
        {"0.3 from the middle anchor adds at the exit", a[1] + Vector3(0.3f, 0, 0), 4, 3},
        {"0.3 from the entrance adds at the entrance", a[0] + Vector3(0, 0, 0.3f), 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the template, because the click before it changed the number
        // of anchors.
        editor->NewLevel();
        Step(1);
        RightClick(c.click);
        const auto now = Anchors(0);
        // Has to be fatal: index 3 below exists only when the track really has four anchors.
        ASSERT_EQ(now.size(), c.anchors);
        EXPECT_TRUE(editor->hasMadeChanges);
        if (c.newAnchor >= 0) {
            // The click travels as screen pixels and comes back as a board point, so the position
            // agrees within a tolerance and not exactly.
            EXPECT_NEAR(now[static_cast<size_t>(c.newAnchor)].x, c.click.x, 2e-3f);
            EXPECT_NEAR(now[static_cast<size_t>(c.newAnchor)].z, c.click.z, 2e-3f);
        }
        editor->DontSave();
        Step(1);
    }
}

// A track needs two anchors to have a segment. The first click removes the middle one; the second
// falls 0.1 from the entrance, well within delete range, yet adds a point at that end, so the two
// old anchors move up to indices 1 and 2 with their positions unchanged.
TEST_F(Editing, ATwoAnchorTrackKeepsItsAnchors) {
    RightClick(Anchors(0)[1]);
    const auto two = Anchors(0);
    ASSERT_EQ(two.size(), 2u);
    RightClick(two[0] + Vector3(0.1f, 0, 0));
    const auto after = Anchors(0);
    ASSERT_EQ(after.size(), 3u);  // nothing deleted: a point was added instead
    EXPECT_EQ(after[1], two[0]);
    EXPECT_EQ(after[2], two[1]);
}

TEST_F(Editing, UndoAndRedoStepThroughEdits) {
    const auto before = Anchors(0);
    RightClick(Anchors(0)[1]);
    RightClick(Vector3(4, 0, 4));
    // One deletion and one addition give three anchors again, so the count of two after the first
    // undo shows that only the addition was taken back.
    ASSERT_EQ(Anchors(0).size(), 3u);
    editor->Undo();
    EXPECT_EQ(Anchors(0).size(), 2u);
    editor->Undo();
    EXPECT_EQ(Anchors(0), before);
    EXPECT_FALSE(editor->hasMadeChanges);  // back where the level was loaded
    // The key is queued for the coming frame and has no effect until Step runs it, unlike the
    // direct calls to Undo.
    keys.Key(Next(), &PellixEditor::ExtraKeys::redo);
    Step(1);
    EXPECT_EQ(Anchors(0).size(), 2u);
    EXPECT_TRUE(editor->hasMadeChanges);
    // Showing a track is an edit like any other.
    editor->TogglePath(1);
    EXPECT_TRUE(editor->_Paths()[1].present());
    editor->Undo();
    EXPECT_FALSE(editor->_Paths()[1].present());
    // A drag is one step.
    Drag(Anchors(0)[0], Anchors(0)[0] + Vector3(1, 0, 0));
    editor->Undo();
    // Still two anchors: had the undo gone past the drag it would also have restored the deleted
    // anchor and given three.
    EXPECT_EQ(Anchors(0).size(), 2u);
    EXPECT_NEAR(Anchors(0)[0].x, before[0].x, 1e-4f);
}

// In the control polygon the anchors are points 0, 3 and 6, and points 2 and 4 are the controls on
// either side of anchor 3.
TEST_F(Editing, DraggingAnAnchorCarriesItsControlsAndAControlMovesAlone) {
    // Fetches the path anew on each call, so reads after a drag see the edited points while the
    // Vector3 copies below keep the old ones.
    const auto& bz = [this]() -> const engine::BezierPath& {
        return editor->_Paths()[0].pathCreator;
    };
    const Vector3 anchor = bz().GetPoint(3), in = bz().GetPoint(2), out = bz().GetPoint(4);
    const Vector3 shift(0.8f, 0, -0.6f);
    Drag(anchor, anchor + shift);
    EXPECT_NEAR(Vector3::Distance(bz().GetPoint(3), anchor + shift), 0.0f, 0.02f);
    EXPECT_NEAR(Vector3::Distance(bz().GetPoint(2), in + shift), 0.0f, 0.02f);
    EXPECT_NEAR(Vector3::Distance(bz().GetPoint(4), out + shift), 0.0f, 0.02f);
    EXPECT_TRUE(editor->hasMadeChanges);

    // Read again because the first drag moved all three points.
    const Vector3 a2 = bz().GetPoint(3), c2 = bz().GetPoint(4), other = bz().GetPoint(2);
    Drag(c2, c2 + Vector3(0, 0, 1));
    EXPECT_NEAR(Vector3::Distance(bz().GetPoint(4), c2 + Vector3(0, 0, 1)), 0.0f, 0.02f);
    // Exact comparison on purpose: dragging one control must not touch the anchor or mirror itself
    // onto the opposite control.
    EXPECT_EQ(bz().GetPoint(3), a2);
    EXPECT_EQ(bz().GetPoint(2), other);
}

TEST_F(Editing, SliderGripsSetLengthAndRotation) {
    editor->ToggleShooterType();
    Step(1);
    // Looks the grip up on every call, since changing the length or rotation can move the grips.
    // When none matches, the failure is recorded and the zero vector only satisfies the return
    // type.
    auto grip = [this](HandleKind kind) {
        for (const auto& h : editor->Handles())
            if (h.kind == kind) return h.worldPoint;
        ADD_FAILURE() << "no grip";
        return Vector3();
    };
    const Vector3 centre = editor->shooter().linePosition;
    // Pulling the grip to 1 unit from the centre yields a length of about 108; the margin of 2
    // absorbs pixel rounding.
    Drag(grip(HandleKind::WidthGrip), centre + Vector3(1, 0, 0));
    EXPECT_NEAR(editor->shooter().lineScaleX, 108.0f, 2.0f);
    // The rotation grip turns the bar across the way it faces.
    Drag(grip(HandleKind::RotationGrip), centre + Vector3(0, 0, 1.5f));
    EXPECT_NEAR(editor->shooter().lineRotation, 90.0f, 1.0f);
    const auto record = editor->GeometryRecord();
    EXPECT_TRUE(record.shooterIsSlider);
    EXPECT_EQ(record.shooterCount, 1);
    EXPECT_NEAR(record.sliderShooterLength, 108.0f, 2.0f);
    EXPECT_NEAR(record.sliderShooterRot, 90.0f, 1.0f);
}

// The added anchor makes the level unsaved, so Escape opens the popup and sets quitIfDontSave;
// that flag is what makes DontSave go on to quit.
TEST_F(Editing, EscapeWithUnsavedEditsAsksFirst) {
    RightClick(Vector3(4, 0, 4));
    script.BackKey(Next());
    Step(1);
    EXPECT_FALSE(quitCalled);
    EXPECT_TRUE(editor->unsavedPopup.shown);
    EXPECT_TRUE(editor->quitIfDontSave);
    editor->DontSave();
    EXPECT_TRUE(quitCalled);
}

// The template is checked first to be free of shooter warnings, so the one found after the drag
// comes from the new position. Matching on a single word leaves the rest of the message free to
// change.
TEST_F(Editing, TheCanvasWarnsOfAShooterOnATrack) {
    Step(1);
    for (const auto& w : canvas->warnings())
        EXPECT_EQ(w.find("shooter"), std::string::npos) << w;
    Drag(editor->shooter().dots[0], Anchors(0)[1]);
    Step(1);
    bool warned = false;
    for (const auto& w : canvas->warnings())
        warned = warned || w.find("shooter") != std::string::npos;
    EXPECT_TRUE(warned);
}

// Every sample contributes 8 vertices. Each gap between samples takes two triangles in submeshes 0
// and 1 and four in submesh 2, so 10 samples give 80 vertices and 54, 54 and 108 indices. The
// inputs cover a track of one segment and one of two.
TEST(PreviewMesh, IndexCountsFollowTheSamples) {
    for (const auto& points : std::vector<std::vector<LevelPoint>>{
             {{-2, 0}, {-1, 1}, {1, -1}, {2, 0}},
             {{-2, 0}, {-1, 3}, {1, -3}, {2, 0}, {3, 3}, {5, 1}, {6, 0}}}) {
        const auto path = PellixEditor::TrackVertexPath(points);
        const int n = path.NumPoints();
        ASSERT_GE(n, 2);
        engine::Mesh mesh;
        ASSERT_TRUE(PellixEditor::MeshCreator::BuildMesh(path, mesh));
        EXPECT_EQ(mesh.vertices.size(), static_cast<size_t>(8 * n));
        EXPECT_EQ(mesh.GetTriangles(0).size(), static_cast<size_t>(6 * (n - 1)));
        EXPECT_EQ(mesh.GetTriangles(1).size(), static_cast<size_t>(6 * (n - 1)));
        EXPECT_EQ(mesh.GetTriangles(2).size(), static_cast<size_t>(12 * (n - 1)));
        EXPECT_TRUE(mesh.IsValid());
    }
    // No samples, no strip (and no division by zero).
    engine::Mesh empty;
    EXPECT_FALSE(PellixEditor::MeshCreator::BuildMesh(engine::VertexPath(), empty));
    EXPECT_TRUE(empty.vertices.empty());
}

}  // namespace
