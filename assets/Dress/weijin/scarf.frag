    <defs>
      {{pattern}}
      <g id="s">{{shape}}</g>
      <clipPath id="c">{{shape}}</clipPath>
    </defs>
    <use href="#s" fill="{{c1}}"/>
    <use href="#s" fill="url(#p)"/>
    <g clip-path="url(#c)" stroke="none">{{shine}}</g>
    <use href="#s" fill="none"/>
    {{detail}}
