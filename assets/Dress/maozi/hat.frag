    <defs>
      {{pattern}}
      <g id="s">{{shape}}</g>
    </defs>
    <use href="#s" fill="{{c1}}"/>
    <use href="#s" fill="url(#p)"/>
    <use href="#s" fill="none"/>
    {{detail}}
