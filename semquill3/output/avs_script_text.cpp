// The texts of the visualisation scripts, line for line. {name} stands for
// the field name and {title} for the title of the script.
#include "output/avs_script_text.hpp"

namespace sq3::avs_script_text {

// The interpolation network of an energy-resolved field.
const std::string_view interpolation = R"avs(APPS.SingleWindowApp SingleWindowApp#3 {
   UI {
      Modules {
         IUI {
            optionList {
               cmdList => {
                  <-.<-.<-.<-.Read_Field.read_field_ui.panel.option,
                  <-.<-.<-.<-.FPlane.probe_ui.panel.option,
                  <-.<-.<-.<-.interp_data.InterpUI.UIpanel.option,
                  <-.<-.<-.<-.data_math.UIpanel.option,
                  <-.<-.<-.<-.Print_Field_z.print_field_ui.panel.option,
                  <-.<-.<-.<-.Print_Field_xy.print_field_ui.panel.option
               };
               selectedItem = 0;
            };
         };
      };
      Editors {
         IUI {
            optionList {
               selectedItem = 0;
            };
         };
      };
   };
   MODS.Read_Field Read_Field<NEx=220.,NEy=55.> {
      read_field_ui {
         file_browser {
            ok = 1;
         portable = 0;
         };
     filename = ".\\{name}.fld";
         panel {
            option {
               set = 1;
            };
         };
      };
      DVread_field {
         Mesh_Rect+Node_Data Output_Field;
      };
   };
   GEOMS.FPlane FPlane<NEx=352.,NEy=165.> {
      in => <-.data_math.out_fld;
      plane {
         nnodes<NEdisplayMode="open"> => 40000;
         coordinates<NEdisplayMode="open">;
      };
      dim1<NEdisplayMode="open"> = 200;
      dim2<NEdisplayMode="open"> = 200;
      probe_ui<NEdisplayMode="open"> {
         probe_edit {
            XformEditorUI {
               trans_shell {
                  x = 160;
                  y = 78;
                  ok = 1;
               };
            };
         };
      };
      out_fld<NEx=550.,NEy=231.>;
      out_obj<NEx=319.,NEy=352.,NEdisplayMode="open">;
      obj {
         in<NEdisplayMode="open">;
      };
   };
   MODS.interp_data interp_data<NEx=231.,NEy=308.> {
      in_field => <-.data_math.out_fld;
      in_probe<NEdisplayMode="open"> => <-.FPlane.out_fld;
      DVinterpolate_data {
         out_nd {
            nnodes = 40000;
         };
         in<NEdisplayMode="open">;
      };
      InterpUI {
         DVnode_data_labels {
            labels[];
         };
         UIoptionBoxLabel {
            label_cmd {
               cmd[];
            };
         };
      };
      out_obj<NEx=330.,NEy=352.,NEdisplayMode="open">;
      obj {
         Obj {
            line_chunk<NEdisplayMode="open"> = 40000;
         };
      };
   };
   MODS.Print_Field Print_Field_z<NEx=231.,NEy=462.> {
      in_field => <-.interp_data.out_fld;
      DVprint_params {
     filename = ".\\{name}_interpolation_printfield_z.dat";
         cellout = 0;
         xformout = 0;
         nvals = 100000;
         gridout = 0;
         htmlout = 0;
      };
      print_field_ui {
         file_browser {
            ok = 1;
            cancel = 1;
         };
      };
      DVprint_field<NEdisplayMode="open">;
   };
   MODS.Print_Field Print_Field_xy<NEx=429.,NEy=451.> {
      in_field => <-.interp_data.out_fld;
      DVprint_params {
     filename = ".\\{name}_interpolation_printfield_xy.dat";
         cellout = 0;
         xformout = 0;
         nvals = 100000;
         nodesout = 0;
         htmlout = 0;
      };
   };
   MODS.data_math data_math<NEx=176.,NEy=154.> {
      in_field1 => <-.Read_Field.field;
      DataMathUI {
         UIradioBoxLabel {
            label_cmd {
               cmd[];
            };
         };
      };
      expres = "#1*1e0";
      UIpanel {
         option {
            set = 1;
         };
      };
   };
};
)avs";

// The script of a two-dimensional field of the plain kind.
const std::string_view plain_2d = R"avs(APPS.SingleWindowApp SingleWindowApp<NEdisplayMode="maximized"> {
   UI {
      shell {
         x = 110;
         y = 145;
      };
      Modules {
         IUI {
            optionList {
               selectedItem = 0;
            };
         };
      };
   };
   GDM.Uviewer Uviewer<NEx=583.,NEy=429.> {
      Scene {
         Top {
            child_objs => {
               <-.<-.<-.bounds.out_obj,<-.<-.<-.Axis2D.out_obj,
               <-.<-.<-.TextTitle.DefaultObject,<-.<-.<-.surf_plot.out_obj,
               <-.<-.<-.LegendVert.GroupObject.obj
            };
            Xform {
               ocenter = {22.2,-0.2,0.01};
               dcenter = {3.89544,-0.0287719,
0.00175439};
               mat = {
                  0.175439,0.,0.,0.,0.,0.175439,0.,0.,0.,0.,0.175439,0.,
0.,0.,0.,1.
               };
               xlate = {-3.89544,0.0287719,
-0.00175439};
               center = {22.2,-0.2,0.01};
            };
         };
      };
      Scene_Editor {
         View_Editor {
            InfoPanel {
               curobj_sel {
                  width = 238;
                  height = 252;
                  x = 0;
                  y = 0;
               };
            };
         };
      };
   };
   MODS.surf_plot surf_plot<NEx=209.,NEy=341.> {
      in_field => <-.Read_Field.field;
      SurfPlotParam {
         scale = 0.;
      };
      SurfPlotUI {
         DVnode_data_labels {
            labels[];
         };
         UIradioBoxLabel {
            label_cmd {
               cmd[];
            };
         };
      };
   };
   MODS.Read_Field Read_Field<NEx=33.,NEy=22.> {
      read_field_ui {
         file_browser {
            ok = 1;
         };
 filename = ".\\{name}.fld";
         panel {
            option {
               set = 1;
            };
         };
         portable = 0;
      };
      DVread_field {
         Mesh_Rect+Node_Data Output_Field;
      };
   };
   GEOMS.Axis2D Axis2D<NEx=44.,NEy=242.> {
      in_field => <-.Read_Field.field;
   };
   HLM.OutputImage OutputImage<NEx=528.,NEy=484.> {
      view_in => <-.Uviewer.Scene_Selector.curr_view;
      output_field {
         write_image_ui {
            panel {
               option {
                  set = 0;
               };
            };
            flip_toggle {
               set = 0;
            };
            file_browser {
 filename = ".\\{name}.jpg";
               ok = 1;
            };
            format_avsx {
               set = 0;
            };
            format_jpeg {
               set = 1;
            };
            format_rb {
               selectedItem = 3;
            };
            bpp_0 {
               set = 1;
            };
            bpp_32 {
               set = 0;
            };
            compression_none {
               set = 0;
            };
            compression_jpeg {
               set = 1;
            };
         };
      };
   };
   GEOMS.LegendVert LegendVert<NEx=33.,NEy=308.> {
      obj_in => <-.Read_Field.out_obj;
      x_min = -0.8;
      x_max = -0.7;
      numIntervals = 6;
   };
   MODS.bounds bounds<NEx=22.,NEy=473.> {
      in_field => <-.Read_Field.field;
   };
   GEOMS.TextTitle TextTitle<NEx=660.,NEy=33.> {
      TextUI {
         String {
            text = "{title}";
                };
         Offset {
                set = 1;
         };
      };
   };
};
)avs";

// The three-dimensional viewer block.
const std::string_view viewer_3d = R"avs(   GDM.Uviewer3D Uviewer3D<NEx=583.,NEy=429.> {
      Scene {
         Top {
            child_objs => {
               <-.<-.<-.bounds.out_obj,<-.<-.<-.Axis3D.out_obj,
               <-.<-.<-.TextTitle.DefaultObject,<-.<-.<-.surf_plot.out_obj,
               <-.<-.<-.isovolume.out_obj,<-.<-.<-.LegendVert.GroupObject.obj
            };
            Xform {
               ocenter = {38.68,6.2,0.2};
               dcenter = {-14.3863,0.8417,
2.95582};
               mat = {
                  -0.0524649,-0.0333921,0.0831313,0.,0.0892467,-0.027872,0.0451297,
0.,0.00780278,0.0942685,0.0427901,0.,0.,0.,0.,1.
               };
               xlate = {14.2272,-1.23552,
-3.36178};
            };
         };
      };
)avs";

// Iso-volume, orthogonal slice and surface plot of the slice (three dimensions).
const std::string_view surface_3d = R"avs(   MODS.isovolume isovolume<NEx=308.,NEy=121.> {
      in_field => <-.Read_Field.field;
      IsoVolParam {
         iso_level => 0.;
      };
      DVcell_data_labels {
         labels[];
      };
      DVnode_data_labels {
         labels[];
      };
      IsoVolUI {
         cut_level {
            decimalPoints = 0;
         };
      };
   };
   MODS.orthoslice orthoslice<NEx=473.,NEy=121.> {
      in_field => <-.Read_Field.field;
      OrthoSliceParam {
         plane => 0;
      };
   };
   MODS.surf_plot surf_plot<NEx=495.,NEy=220.> {
      in_field => <-.orthoslice.out_fld;
      SurfPlotParam {
         scale = 0.;
      };
   };
)avs";

// The child objects that replace the vertical legend (energy-resolved, two dimensions).
const std::string_view legend_objects = R"avs(               <-.<-.<-.surf_plot_cb.out_obj,
               <-.<-.<-.LegendHoriz.GroupObject.obj
)avs";

// The scaled input and axis parameters of the axis module (energy-resolved).
const std::string_view axis_params = R"avs(      in_field => <-.scale.out_fld;
      x_axis_param {
         start => 0.;
         ref => 0.;
         step => 10.;
         off_anno => 0.03;
         ndig = 0;
         minor_ticks = 0;
      };
      y_axis_param {
         step => 0.1;
         off_anno => 4.;
         ndig = 3;
         minor_ticks = 0;
      };
)avs";

// The first lines of the horizontal legend (energy-resolved).
const std::string_view legend_horizontal = R"avs(   GEOMS.LegendHoriz LegendHoriz<NEx=121.,NEy=385.> {
      obj_in => <-.Read_Field.out_obj;
      x_min = -0.5;
      x_max =  0.8;
)avs";

// The end of the title module, the scaling, the overlaid potential field and its line plot (energy-resolved).
const std::string_view energy_resolved_tail = R"avs(         };
      };
   };
   MODS.scale scale<NEx=242.,NEy=176.> {
      in_field => <-.Read_Field.field;
      ScaleParam {
         scale_y = 100.;
      };
      DVscale {
         DVcopy_xform_field {
            out_xform {
               xform {
                  dcenter = {0.,0.,0.};
                  ocenter = {0.,0.,0.};
               };
            };
         };
      };
      ScaleUI {
         UIpanel {
            option {
               set = 1;
            };
         };
         scale_y_slider {
            min = -100.;
            max = 100.;
         };
         scale_y_slider_typein {
            valEditor {
               UI {
                  editor_shell {
                     cancel = 1;
                  };
               };
            };
         };
      };
   };
   MODS.Read_Field Read_Field_cb<NEx=429.,NEy=44.> {
      read_field_ui {
         file_browser {
            ok = 1;
         };
         filename = ".\\pot_ind000_avs.fld";
         portable = 0;
      };
      DVread_field {
         Mesh_Rect+Node_Data Output_Field;
      };
   };
   MODS.scale scale_cb<NEx=451.,NEy=121.> {
      in_field => <-.Read_Field_cb.field;
      ScaleParam {
         scale_y = 100.;
      };
      DVscale {
         DVcopy_xform_field {
            out_xform {
               xform {
                  dcenter = {0.,0.,0.};
                  ocenter = {0.,0.,0.};
               };
            };
         };
      };
      ScaleUI {
         scale_y_slider {
            min = -100.;
            max = 100.;
         };
      };
   };
   MODS.surf_plot surf_plot_cb<NEx=484.,NEy=176.> {
      in_field => <-.scale_cb.out_fld;
      obj {
         Obj {
            missing_rgb = {0.3213,0.63,0.592956};
         };
         Datamap {
            DataRange[1] = {
               {
                 DataMinValue=><-.DataRange[0].DataMaxValue,,,,,
                 DataMaxValue=-0.1620119959,,,,,,,,,,,,controlPoints=>
                  {DatamapValue[2],
                   DatamapValue[3]},
               }};
            currentColorModel = 1;
            DatamapValue[4] = {{v2=1.,,},
               {v4=0.,v3=0.,},,
               {v3=0.,}};
         };
         Props {
            line_width = 5;
            inherit = 0;
)avs";

} // namespace sq3::avs_script_text
