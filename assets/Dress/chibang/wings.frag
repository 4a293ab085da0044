    <defs>
      {{pattern}}
      <g id="w">{{shape}}</g>
      <g id="side">
        <use href="#w" fill="{{c1}}" fill-opacity="{{op}}"/>
        <use href="#w" fill="url(#p)"/>
        <g stroke="none">{{detail}}</g>
        <use href="#w" fill="none"/>
      </g>
    </defs>
    <use href="#side"/>
    <use href="#side" transform="matrix(-1 0 0 1 300 0)"/>
