# Run by the tests in Blender, headless: makes a mesh that Blender deforms
# over frames 1 to 10 (a twist, and the object turning and moving), writes it
# with Blender's own MDD exporter, and dumps what Blender evaluates: each
# frame's world-space points (matrix_world @ co) and the triangles.
# Usage: blender --background --factory-startup --python deform_and_export.py -- <folder>
import os
import sys

import bmesh
import bpy

folder = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.preferences.addon_enable(module="io_shape_mdd")
scene = bpy.context.scene

mesh = bpy.data.meshes.new("Shape")
shape = bpy.data.objects.new("Shape", mesh)
scene.collection.objects.link(shape)
built = bmesh.new()
bmesh.ops.create_uvsphere(built, u_segments=12, v_segments=8, radius=2.0)
bmesh.ops.triangulate(built, faces=built.faces[:])
built.to_mesh(mesh)
built.free()

twist = shape.modifiers.new("Twist", "SIMPLE_DEFORM")
twist.deform_method = "TWIST"
for frame, angle, location, turn in ((1, 0.0, (1, 2, 3), 0.0), (10, 1.5, (2, -1, 4), 0.8)):
    twist.angle = angle
    twist.keyframe_insert("angle", frame=frame)
    shape.location = location
    shape.rotation_euler = (turn, 0.3 * turn, 0.0)
    shape.keyframe_insert("location", frame=frame)
    shape.keyframe_insert("rotation_euler", frame=frame)

bpy.context.view_layer.objects.active = shape
shape.select_set(True)
bpy.ops.export_shape.mdd(filepath=os.path.join(folder, "blender.mdd"), frame_start=1, frame_end=10, fps=25)

with open(os.path.join(folder, "blender.txt"), "w") as dump:
    for frame in range(1, 11):
        scene.frame_set(frame)
        evaluated = shape.evaluated_get(bpy.context.evaluated_depsgraph_get())
        points = evaluated.to_mesh()
        dump.write("frame %d\n" % frame)
        for vertex in points.vertices:
            world = evaluated.matrix_world @ vertex.co
            dump.write("v %r %r %r\n" % (world.x, world.y, world.z))
        if frame == 1:
            for polygon in points.polygons:
                dump.write("f %s\n" % " ".join(str(index) for index in polygon.vertices))
        evaluated.to_mesh_clear()
