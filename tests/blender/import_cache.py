# Run by the tests in Blender, headless: builds a mesh of the points in a
# text file ("v x y z" lines), imports an MDD file onto it with Blender's own
# importer, and dumps each shape key that the importer made, its points
# in order.
# Usage: blender --background --factory-startup --python import_cache.py -- <points> <MDD file> <dump>
import sys

import bpy

points_path, cache_path, dump_path = sys.argv[sys.argv.index("--") + 1:][:3]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.preferences.addon_enable(module="io_shape_mdd")
points = []
with open(points_path) as text:
    for line in text:
        words = line.split()
        if words and words[0] == "v":
            points.append(tuple(float(word) for word in words[1:4]))
mesh = bpy.data.meshes.new("Base")
mesh.from_pydata(points, [], [])
base = bpy.data.objects.new("Base", mesh)
bpy.context.scene.collection.objects.link(base)
bpy.context.view_layer.objects.active = base
base.select_set(True)
bpy.ops.import_shape.mdd(filepath=cache_path, frame_start=0)

with open(dump_path, "w") as dump:
    for key in mesh.shape_keys.key_blocks[1:]:
        dump.write("key %s\n" % key.name)
        for point in key.data:
            dump.write("v %r %r %r\n" % (point.co.x, point.co.y, point.co.z))
